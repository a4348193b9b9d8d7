// libFuzzer target: ConvertTrackerFile on arbitrary bytes, which recognises XM, S3M or MOD, reads
// the song, maps it and builds the module. A file is either refused with a message or converted
// into an image that the loader's checks accept; sanitizers report everything else.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "player/module_check.h"
#include "tools/convert/convert_tracker_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const ConversionResult result = ConvertTrackerFile(std::vector<uint8_t>(data, data + size));
    if (result.ok) {
        if (result.image.empty() ||
            !CheckModuleImage(result.image.data(), result.image.size(), nullptr, nullptr))
            std::abort();
    } else if (result.error.empty() || !result.image.empty()) {
        std::abort();
    }
    return 0;
}
