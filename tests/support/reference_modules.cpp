/*
 * Finds the reference song folder and lists its songs. An empty folder name means none was found,
 * and listing a folder that cannot be opened gives an empty list.
 */
#include "tests/support/reference_modules.h"

#include <algorithm>
#include <cstdlib>
#include <dirent.h>

std::string ReferenceModuleDir() {
    // The variable wins as given, without checking that it names a folder.
    if (const char* dir = std::getenv("VX_REF_MODULES")) return dir;
    // Beside the repository: ../shared/ref-modules from its root.
    const char* source = std::getenv("VX_SOURCE_DIR");
    // Without VX_SOURCE_DIR the path is relative to the working directory.
    const std::string candidate = std::string(source ? source : ".") + "/../shared/ref-modules";
    if (DIR* d = opendir(candidate.c_str())) {
        closedir(d);
        return candidate;
    }
    return std::string();
}

std::vector<std::string> ReferenceModuleFiles(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            const size_t dot = name.rfind('.');
            // Matched case-sensitively on the text from the last dot, so "a.XM" and "b.it.bak" are
            // left out; bare names, not paths, are returned.
            const std::string ext = dot == std::string::npos ? "" : name.substr(dot);
            if (ext == ".xm" || ext == ".mod" || ext == ".s3m" || ext == ".it")
                names.push_back(name);
        }
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}
