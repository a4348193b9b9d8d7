/*
 * Runs vxexe in two modes. With --extract it reads an exe and writes back the module it carries.
 * Otherwise it checks the options, gathers banner lines, loads SONG either as a checked VXmu
 * module or by converting a tracker file, and writes the stub with song and banner laid in.
 * Argument and banner errors return ExitUsage; read, check and write errors return ExitFailure.
 */
#include "tools/vxexe/exe_command.h"

#include <cstring>

#include "player/module_check.h"
#include "tools/common/command_line.h"
#include "tools/common/exit_codes.h"
#include "tools/common/file_bytes.h"
#include "tools/common/module_summary.h"
#include "tools/convert/conversion_command_options.h"
#include "tools/convert/convert_tracker_file.h"
#include "tools/exe/exe_banner.h"
#include "tools/exe/song_exe.h"

namespace {

int UsageError(std::FILE* err, const std::string& message) {
    std::fprintf(err,
                 "vxexe: %s\n"
                 "usage: vxexe SONG -o OUT.exe [--banner-line TEXT]... [--banner FILE]%s\n"
                 "       vxexe --extract IN.exe -o OUT.vxm\n",
                 message.c_str(), ConversionOptionsUsage);
    return ExitUsage;
}

int Failure(std::FILE* err, const std::string& file, const std::string& reason) {
    std::fprintf(err, "vxexe: %s: %s\n", file.c_str(), reason.c_str());
    return ExitFailure;
}

// error names the file.
int WriteFailure(std::FILE* err, const std::string& error) {
    std::fprintf(err, "vxexe: %s\n", error.c_str());
    return ExitFailure;
}

// Only the first four bytes being "VXmu" marks a module; anything else, including a file under
// four bytes, is treated as a tracker file.
bool IsModuleImage(const std::vector<uint8_t>& bytes) {
    return bytes.size() >= 4 && std::memcmp(bytes.data(), "VXmu", 4) == 0;
}

int Extract(const std::string& input, const std::string& output, std::FILE* out, std::FILE* err) {
    std::vector<uint8_t> exe, module;
    std::string banner, error;
    if (!ReadFileBytes(input, exe)) return Failure(err, input, "cannot read the file");
    if (!ExtractSongModule(exe, module, banner, error)) return Failure(err, input, error);
    if (!WriteFileBytes(output, module, error)) return WriteFailure(err, error);
    std::fprintf(out, "%s: %zu bytes\n", output.c_str(), module.size());
    return ExitSuccess;
}

}  // namespace

int RunExe(const std::vector<std::string>& args, const std::vector<uint8_t>& stub, std::FILE* out,
           std::FILE* err) {
    CommandLine line;
    std::string error;
    std::vector<OptionRule> rules = ConversionOptionRules();
    // banner-line is read back below with values(), collecting every occurrence.
    rules.insert(rules.end(), {{"output", 'o', true},
                               {"banner-line", 0, true, true},
                               {"banner", 0, true},
                               {"extract", 0, false}});
    if (!line.parse(args, rules, error)) return UsageError(err, error);
    if (line.positionals().empty()) return UsageError(err, "no input file");
    if (line.positionals().size() > 1) return UsageError(err, "more than one input file");
    if (line.value("output").empty()) return UsageError(err, "no output file (-o)");
    const std::string input = line.positionals()[0];
    const std::string output = line.value("output");
    // Any of these asks for a conversion, which is refused with --extract and with a VXmu module
    // as input.
    const bool converting =
        line.has("stereo-separation") || line.has("pan-law") || line.has("report");
    // Extraction returns before conversion options are parsed and never reaches the banner or stub
    // steps.
    if (line.has("extract")) {
        if (converting || line.has("banner") || line.has("banner-line"))
            return UsageError(err, "--extract takes no banner or conversion options");
        return Extract(input, output, out, err);
    }
    if (line.has("banner") && line.has("banner-line"))
        return UsageError(err, "--banner and --banner-line exclude each other");
    ConversionOptions options;
    if (!ParseConversionOptions(line, options, error)) return UsageError(err, error);

    std::vector<std::string> bannerLines = line.values("banner-line");
    if (line.has("banner")) {
        std::vector<uint8_t> text;
        if (!ReadFileBytes(line.value("banner"), text))
            return Failure(err, line.value("banner"), "cannot read the file");
        // A banner file's lines take the place of the --banner-line values.
        bannerLines = BannerFileLines(std::string(text.begin(), text.end()));
    }
    std::string banner;
    // Banner text is built here only when one was asked for; the default banner waits until the
    // song's title is known.
    if ((line.has("banner") || line.has("banner-line")) && !BannerText(bannerLines, banner, error))
        return UsageError(err, error);
    // Checked before the song is read, so a build without a stub fails without touching the input.
    if (stub.empty())
        return Failure(err, output,
                       "this vxexe was built without the Windows cross compiler and cannot write "
                       "exes");

    std::vector<uint8_t> song;
    if (!ReadFileBytes(input, song)) return Failure(err, input, "cannot read the file");
    std::string title;
    // A VXmu module is only checked and leaves the title empty; a tracker file is converted and
    // its title feeds the default banner.
    if (IsModuleImage(song)) {
        if (converting)
            return UsageError(err, "conversion options apply to tracker songs, not to " + input +
                                       ", a VXmu module");
        LoadError rejected;
        if (!CheckModuleImage(song.data(), song.size(), nullptr, &rejected))
            return Failure(err, input, "not a valid module: " + DescribeLoadError(rejected));
    } else {
        ConversionResult converted = ConvertTrackerFile(song, options);
        if (!converted.ok) return Failure(err, input, converted.error);
        song = std::move(converted.image);
        title = converted.title;
        if (line.has("report")) std::fputs(converted.report.text().c_str(), out);
    }
    // The default banner comes from the title and the input path.
    if (banner.empty()) BannerText(DefaultBannerLines(title, input), banner, error);

    std::vector<uint8_t> exe;
    if (!MakeSongExe(stub, song, banner, exe, error)) return Failure(err, input, error);
    if (!WriteFileBytes(output, exe, error)) return WriteFailure(err, error);
    // The song's share is the exe size less the stub size: a 40000-byte exe from a 30000-byte stub
    // reports 10000.
    std::fprintf(out, "%s: %zu bytes: the program stub, %zu, and the song, %zu\n", output.c_str(),
                 exe.size(), stub.size(), exe.size() - stub.size());
    return ExitSuccess;
}
