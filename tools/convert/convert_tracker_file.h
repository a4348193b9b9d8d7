#pragma once
// The whole conversion of one tracker file: recognise its format, read it, map it onto VXmu,
// build the image and check that our loader accepts it.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/convert/conversion_options.h"
#include "tools/convert/conversion_report.h"

struct ConversionResult {
    bool ok = false;
    std::string error;           // what is wrong and where, when not ok
    std::string formatName;      // "XM" or "MOD" once recognised
    std::string title;           // the song's title as the file stores it, once read
    std::vector<uint8_t> image;  // the VXmu image, when ok
    uint32_t channels = 0;
    ConversionReport report;
};

ConversionResult ConvertTrackerFile(const std::vector<uint8_t>& input,
                                    const ConversionOptions& options = ConversionOptions());
