/*
 * Reads one module file into 4-byte-aligned memory, runs the loader's check on it, and writes
 * either a layout summary or the rejection reason to out as one block, returning 0 for a valid
 * module and 1 otherwise.
 */
#include "tools/vxinfo/info_command.h"

#include <cstring>
#include <sstream>

#include "tools/common/exit_codes.h"
#include "tools/common/file_bytes.h"
#include "tools/common/module_summary.h"

int RunInfo(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
    // Exactly one argument not starting with '-' is accepted, so --help, no argument or two files
    // all print the usage and exit 2.
    if (args.size() != 1 || args[0].empty() || args[0][0] == '-') {
        std::fputs(
            "usage: vxinfo MODULE\n"
            "Prints a summary of a VXmu module, or why the loader rejects it.\n"
            "Exit code: 0 valid, 1 rejected or unreadable, 2 usage error.\n",
            err);
        return ExitUsage;
    }
    std::vector<uint8_t> bytes;
    if (!ReadFileBytes(args[0], bytes)) {
        std::fprintf(err, "vxinfo: cannot read %s\n", args[0].c_str());
        return ExitFailure;
    }
    // The loader wants a 4-byte-aligned image.
    std::vector<uint32_t> words((bytes.size() + 3) / 4);
    // The size rounds up to whole words: 10 bytes take 3 words, and the padding lies past the size
    // given to the check. An empty file skips the copy.
    if (!bytes.empty()) std::memcpy(words.data(), bytes.data(), bytes.size());
    const uint8_t* image = reinterpret_cast<const uint8_t*>(words.data());

    std::ostringstream text;
    text << "module: " << args[0] << " (" << bytes.size() << " bytes)\n";
    ModuleLayout layout;
    LoadError error;
    const bool valid = CheckModuleImage(image, bytes.size(), &layout, &error);
    if (valid)
        WriteModuleSummary(image, layout, text);
    else
        text << "rejected: " << DescribeLoadError(error) << "\n";
    std::fputs(text.str().c_str(), out);
    return valid ? ExitSuccess : ExitFailure;
}
