/*
 * Runs vxconvert: checks the arguments, reads the input, converts it with the shared conversion
 * options and writes the module image, reporting each failure on err with its exit code.
 */
#include "tools/vxconvert/convert_command.h"

#include "tools/common/command_line.h"
#include "tools/common/exit_codes.h"
#include "tools/common/file_bytes.h"
#include "tools/convert/conversion_command_options.h"
#include "tools/convert/convert_tracker_file.h"

namespace {

int UsageError(std::FILE* err, const std::string& message) {
    std::fprintf(err, "vxconvert: %s\nusage: vxconvert IN.(xm|s3m|it|mod) -o OUT.vxm%s\n", message.c_str(),
                 ConversionOptionsUsage);
    return ExitUsage;
}

}  // namespace

int RunConvert(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
    CommandLine line;
    std::string error;
    std::vector<OptionRule> rules = ConversionOptionRules();
    // The conversion rules are shared with vxexe; only -o/--output, which takes a value, is added
    // here.
    rules.push_back({"output", 'o', true});
    if (!line.parse(args, rules, error)) return UsageError(err, error);
    if (line.positionals().empty()) return UsageError(err, "no input file");
    if (line.positionals().size() > 1) return UsageError(err, "more than one input file");
    // An -o with an empty value is refused like a missing one.
    if (!line.has("output") || line.value("output").empty())
        return UsageError(err, "no output file (-o OUT.vxm)");
    ConversionOptions options;
    if (!ParseConversionOptions(line, options, error)) return UsageError(err, error);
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
    // The output is written only after conversion succeeds, so a failed conversion writes nothing.
    if (!WriteFileBytes(output, result.image, error)) {
        std::fprintf(err, "vxconvert: %s\n", error.c_str());
        return ExitFailure;
    }
    // The report goes to out only after the file has been written.
    if (line.has("report")) std::fputs(result.report.text().c_str(), out);
    return ExitSuccess;
}
