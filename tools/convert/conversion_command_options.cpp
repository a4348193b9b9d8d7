/*
 * Declares the conversion options for the command-line parser and reads any that were given into
 * ConversionOptions. Options that were not given leave their fields as they were, and the first
 * bad value stops parsing with a message.
 */
#include "tools/convert/conversion_command_options.h"

const char ConversionOptionsUsage[] =
    " [--stereo-separation PERCENT] [--pan-law ours|linear] [--report]";

std::vector<OptionRule> ConversionOptionRules() {
    return {{"stereo-separation", 0, true}, {"pan-law", 0, true}, {"report", 0, false}};
}

bool ParseConversionOptions(const CommandLine& line, ConversionOptions& options,
                            std::string& error) {
    if (line.has("stereo-separation")) {
        uint64_t separation = 0;
        // Anything the parse rejects fails, with a message giving the 0 to 100 range.
        if (!ParseUnsigned(line.value("stereo-separation"), 100, separation)) {
            error = "--stereo-separation takes a percentage from 0 to 100";
            return false;
        }
        options.stereoSeparation = static_cast<uint32_t>(separation);
    }
    if (line.has("pan-law")) {
        const std::string law = line.value("pan-law");
        // Only these two exact, case-sensitive names are accepted.
        if (law != "ours" && law != "linear") {
            error = "--pan-law takes ours or linear";
            return false;
        }
        options.panLaw = law == "ours" ? PanLaw::Ours : PanLaw::Linear;
    }
    return true;
}
