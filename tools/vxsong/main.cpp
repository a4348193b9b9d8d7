// vxsong: compiles a song source (.vxs) into a VXmu module image.
//   vxsong SONG.vxs -o SONG.vxm

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "tools/common/command_line.h"
#include "tools/common/exit_codes.h"
#include "tools/common/file_bytes.h"
#include "tools/song/song_compile.h"
#include "tools/song/source_error.h"

namespace {

int UsageError(const std::string& message) {
    std::fprintf(stderr, "vxsong: %s\nusage: vxsong SONG.vxs -o SONG.vxm\n", message.c_str());
    return ExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
    CommandLine line;
    std::string error;
    if (!line.parse(argc, argv, {{"output", 'o', true}}, error)) return UsageError(error);
    if (line.positionals().size() != 1) return UsageError("give exactly one song source");
    if (line.value("output").empty()) return UsageError("no output file (-o SONG.vxm)");
    const std::string input = line.positionals()[0];
    const std::string output = line.value("output");

    std::vector<uint8_t> source;
    if (!ReadFileBytes(input, source)) {
        std::fprintf(stderr, "vxsong: cannot read %s\n", input.c_str());
        return ExitFailure;
    }
    std::vector<uint8_t> image;
    try {
        image = CompileSongText(std::string(source.begin(), source.end()), input);
    } catch (const SourceError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return ExitFailure;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vxsong: %s: %s\n", input.c_str(), e.what());
        return ExitFailure;
    }
    if (!WriteFileBytes(output, image, error)) {
        std::fprintf(stderr, "vxsong: %s\n", error.c_str());
        return ExitFailure;
    }
    std::printf("%s: %zu bytes\n", output.c_str(), image.size());
    return ExitSuccess;
}
