#include "tools/vxconvert/convert_command.h"

#include "tools/common/command_line.h"
#include "tools/common/exit_codes.h"
#include "tools/common/file_bytes.h"
#include "tools/convert/convert_tracker_file.h"

namespace {

constexpr char Usage[] =
    "usage: vxconvert IN.(xm|s3m|it|mod) -o OUT.vxm [--stereo-separation PERCENT] [--pan-law "
    "ours|linear] [--report]\n";

int UsageError(std::FILE* err, const std::string& message) {
    std::fprintf(err, "vxconvert: %s\n%s", message.c_str(), Usage);
    return ExitUsage;
}

}  // namespace

int RunConvert(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
    CommandLine line;
    std::string error;
    if (!line.parse(args,
                    {{"output", 'o', true},
                     {"stereo-separation", 0, true},
                     {"pan-law", 0, true},
                     {"report", 0, false}},
                    error))
        return UsageError(err, error);
    if (line.positionals().empty()) return UsageError(err, "no input file");
    if (line.positionals().size() > 1) return UsageError(err, "more than one input file");
    if (!line.has("output") || line.value("output").empty())
        return UsageError(err, "no output file (-o OUT.vxm)");
    ConversionOptions options;
    uint64_t separation = 0;
    if (line.has("stereo-separation")) {
        if (!ParseUnsigned(line.value("stereo-separation"), 100, separation))
            return UsageError(err, "--stereo-separation takes a percentage from 0 to 100");
        options.stereoSeparation = static_cast<uint32_t>(separation);
    }
    if (line.has("pan-law")) {
        const std::string law = line.value("pan-law");
        if (law != "ours" && law != "linear")
            return UsageError(err, "--pan-law takes ours or linear");
        options.panLaw = law == "ours" ? PanLaw::Ours : PanLaw::Linear;
    }
    const std::string input = line.positionals()[0];
    const std::string output = line.value("output");

    std::vector<uint8_t> bytes;
    if (!ReadFileBytes(input, bytes)) {
        std::fprintf(err, "vxconvert: %s: cannot read the file\n", input.c_str());
        return ExitFailure;
    }
    const ConversionResult result = ConvertTrackerFile(bytes, options);
    if (!result.ok) {
        std::fprintf(err, "vxconvert: %s: %s\n", input.c_str(), result.error.c_str());
        return ExitFailure;
    }
    if (!WriteFileBytes(output, result.image, error)) {
        std::fprintf(err, "vxconvert: %s\n", error.c_str());
        return ExitFailure;
    }
    if (line.has("report")) std::fputs(result.report.text().c_str(), out);
    return ExitSuccess;
}
