#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include "player/load_error.h"
#include "player/module_check.h"

// The reason a module was rejected, as one line: what the check requires, the record at fault
// and the image offset, e.g. "a pattern must have 1 to 255 rows (pattern 3, offset 0x1a4)".
std::string DescribeLoadError(const LoadError& error);

// A readable summary of a checked image: header fields and flags by name, the order list, the
// patterns with their row counts, the instruments with their envelopes and the samples with
// their format, length and loop.
void WriteModuleSummary(const uint8_t* image, const ModuleLayout& layout, std::ostream& out);
