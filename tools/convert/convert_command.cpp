/*
 * Implements vxconvert: the command line is checked for exactly one input and a non-empty -o, the
 * input is read whole, converted with the default options, and written through a temporary file.
 * The report is printed only after the write succeeds. Each failure prints a message on err and
 * returns ExitUsage or ExitFailure.
 */
#include "tools/convert/convert_command.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/common/command_line.h"
#include "tools/common/render_command.h"
#include "tools/convert/convert_tracker_file.h"

namespace {

constexpr char Usage[] = "usage: vxconvert IN.(xm|mod) -o OUT.vxm [--report]\n";

int UsageError(std::FILE* err, const std::string& message) {
    std::fprintf(err, "vxconvert: %s\n%s", message.c_str(), Usage);
    return ExitUsage;
}

bool ReadInput(const std::string& path, std::vector<uint8_t>& bytes) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    // Reading to the end sets eof and fail, which are accepted; only a hard read error (bad)
    // fails.
    return !file.bad();
}

// Writes next to the target and renames, so a failed write leaves no partial output file.
bool WriteOutput(const std::string& path, const std::vector<uint8_t>& bytes) {
    const std::string temp = path + ".part";
    std::FILE* file = std::fopen(temp.c_str(), "wb");
    if (!file) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose runs even after a short write, and its own failure also fails the write.
    ok = std::fclose(file) == 0 && ok;
    std::remove(path.c_str());  // rename does not replace an existing file on Windows
    if (ok && std::rename(temp.c_str(), path.c_str()) == 0) return true;
    // Reached when writing or renaming failed; the temporary file is removed.
    std::remove(temp.c_str());
    return false;
}

}  // namespace

int RunConvertCommand(int argc, const char* const* argv, std::FILE* out, std::FILE* err) {
    CommandLine line;
    std::string error;
    // output takes a value and can be given as -o; report takes none.
    if (!line.parse(argc, argv, {{"output", 'o', true}, {"report", 0, false}}, error)) return UsageError(err, error);
    if (line.positionals().empty()) return UsageError(err, "no input file");
    if (line.positionals().size() > 1) return UsageError(err, "more than one input file");
    if (!line.has("output") || line.value("output").empty()) return UsageError(err, "no output file (-o OUT.vxm)");
    const std::string input = line.positionals()[0];
    const std::string output = line.value("output");

    std::vector<uint8_t> bytes;
    if (!ReadInput(input, bytes)) {
        std::fprintf(err, "vxconvert: %s: cannot read the file\n", input.c_str());
        return ExitFailure;
    }
    const ConversionResult result = ConvertTrackerFile(bytes);
    if (!result.ok) {
        std::fprintf(err, "vxconvert: %s: %s\n", input.c_str(), result.error.c_str());
        return ExitFailure;
    }
    if (!WriteOutput(output, result.image)) {
        std::fprintf(err, "vxconvert: %s: cannot write the file\n", output.c_str());
        return ExitFailure;
    }
    if (line.has("report")) std::fputs(result.report.text().c_str(), out);
    return ExitSuccess;
}
