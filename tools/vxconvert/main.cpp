// vxconvert: turns a FastTracker 2 (XM) or ProTracker (MOD) song into a VXmu module.
//   vxconvert IN.(xm|mod) -o OUT.vxm [--report]
// Exit codes: 0 converted, 1 unreadable or malformed input (no output file), 2 usage error.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/convert/convert_tracker_file.h"

namespace {

int Usage(const char* why) {
    std::fprintf(stderr, "vxconvert: %s\nusage: vxconvert IN.(xm|mod) -o OUT.vxm [--report]\n", why);
    return 2;
}

bool ReadFile(const std::string& path, std::vector<uint8_t>& out) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    out.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return !f.bad();
}

// Writes next to the target and renames, so a failed write leaves no partial output file.
bool WriteFile(const std::string& path, const std::vector<uint8_t>& data) {
    const std::string temp = path + ".part";
    {
        std::ofstream f(temp, std::ios::binary | std::ios::trunc);
        if (!f) return false;
        f.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
        if (!f.flush()) {
            f.close();
            std::remove(temp.c_str());
            return false;
        }
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string input, output;
    bool report = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-o") == 0) {
            if (++i == argc) return Usage("-o needs a file name");
            output = argv[i];
        } else if (std::strcmp(argv[i], "--report") == 0) {
            report = true;
        } else if (argv[i][0] == '-' && argv[i][1]) {
            return Usage((std::string("unknown option ") + argv[i]).c_str());
        } else if (input.empty()) {
            input = argv[i];
        } else {
            return Usage("more than one input file");
        }
    }
    if (input.empty()) return Usage("no input file");
    if (output.empty()) return Usage("no output file (-o OUT.vxm)");

    std::vector<uint8_t> bytes;
    if (!ReadFile(input, bytes)) {
        std::fprintf(stderr, "vxconvert: %s: cannot read the file\n", input.c_str());
        return 1;
    }
    const ConversionResult result = ConvertTrackerFile(bytes);
    if (!result.ok) {
        std::fprintf(stderr, "vxconvert: %s: %s\n", input.c_str(), result.error.c_str());
        return 1;
    }
    if (!WriteFile(output, result.image)) {
        std::fprintf(stderr, "vxconvert: %s: cannot write the file\n", output.c_str());
        return 1;
    }
    if (report) std::fputs(result.report.text().c_str(), stdout);
    return 0;
}
