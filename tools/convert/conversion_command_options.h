#pragma once
// The command-line options that change a conversion, shared by every tool that converts tracker
// files (vxconvert, vxexe), and --report, which prints the conversion report.
#include <string>
#include <vector>

#include "tools/common/command_line.h"
#include "tools/convert/conversion_options.h"

// The options' rules, to join a tool's own.
std::vector<OptionRule> ConversionOptionRules();
// Their usage text: " [--stereo-separation PERCENT] [--pan-law ours|linear] [--report]".
extern const char ConversionOptionsUsage[];
// Reads the options given on line into options; false with a message in error for a bad value.
bool ParseConversionOptions(const CommandLine& line, ConversionOptions& options,
                            std::string& error);
