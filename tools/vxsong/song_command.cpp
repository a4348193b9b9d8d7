/*
 * Compiles one song source file into a module image and writes it to the -o path, then reports the
 * image size on out. Reading, compiling and writing run in that order. Each failure stops the run
 * with exit 1 before the next step, so a failed compile never reaches the write.
 */
#include "tools/vxsong/song_command.h"

#include <exception>

#include "tools/common/command_line.h"
#include "tools/common/exit_codes.h"
#include "tools/common/file_bytes.h"
#include "tools/song/song_compile.h"
#include "tools/song/source_error.h"

namespace {

constexpr char Usage[] = "usage: vxsong SONG.vxs -o SONG.vxm\n";

int UsageError(std::FILE* err, const std::string& message) {
    std::fprintf(err, "vxsong: %s\n%s", message.c_str(), Usage);
    return ExitUsage;
}

}  // namespace

int RunSong(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
    CommandLine line;
    std::string error;
    if (!line.parse(args, {{"output", 'o', true}}, error)) return UsageError(err, error);
    // Exactly one source is required; none and two or more get the same usage error.
    if (line.positionals().size() != 1) return UsageError(err, "give exactly one song source");
    if (line.value("output").empty()) return UsageError(err, "no output file (-o SONG.vxm)");
    const std::string input = line.positionals()[0];
    const std::string output = line.value("output");

    std::vector<uint8_t> source;
    if (!ReadFileBytes(input, source)) {
        std::fprintf(err, "vxsong: cannot read %s\n", input.c_str());
        return ExitFailure;
    }
    std::vector<uint8_t> image;
    // A SourceError's message is printed as it stands, while any other std::exception gets the
    // tool name and input path in front.
    try {
        image = CompileSongText(std::string(source.begin(), source.end()), input);
    } catch (const SourceError& e) {
        // Already "file:line:column: message".
        std::fprintf(err, "%s\n", e.what());
        return ExitFailure;
    } catch (const std::exception& e) {
        std::fprintf(err, "vxsong: %s: %s\n", input.c_str(), e.what());
        return ExitFailure;
    }
    if (!WriteFileBytes(output, image, error)) {
        std::fprintf(err, "vxsong: %s\n", error.c_str());
        return ExitFailure;
    }
    std::fprintf(out, "%s: %zu bytes\n", output.c_str(), image.size());
    return ExitSuccess;
}
