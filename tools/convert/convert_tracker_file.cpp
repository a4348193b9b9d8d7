/*
 * Runs one conversion end to end: the input's bytes select a source format, its reader builds the
 * song, the song is mapped onto VXmu and built into an image, and the image must pass the player's
 * module check. Every failure leaves ok false with a message in error.
 */
#include "tools/convert/convert_tracker_file.h"

#include <exception>

#include "player/module_check.h"
#include "tools/common/module_summary.h"
#include "tools/common/module_writer.h"
#include "tools/convert/byte_reader.h"
#include "tools/convert/source_formats.h"
#include "tools/convert/tracker_to_module.h"

ConversionResult ConvertTrackerFile(const std::vector<uint8_t>& input,
                                    const ConversionOptions& options) {
    ConversionResult result;
    const SourceFormat* format = FindSourceFormat(input.data(), input.size());
    if (!format) {
        result.error = "not a tracker module this tool reads (XM, S3M, IT or MOD)";
        return result;
    }
    result.formatName = format->name;
    // Fields set before a throw, such as formatName, stay in the failed result.
    try {
        const TrackerModule song = format->read(input.data(), input.size());
        result.channels = song.channels;
        result.title = song.title;
        result.image = BuildModuleImage(TrackerToModule(song, result.report, options));
    } catch (const std::exception& e) {
        result.error = e.what();
        return result;
    }
    // The loader checks images at an aligned address; the vector's storage is.
    LoadError rejected;
    if (!CheckModuleImage(result.image.data(), result.image.size(), nullptr, &rejected)) {
        result.error = "the converted module is not valid: " + DescribeLoadError(rejected);
        // A rejected image is not returned.
        result.image.clear();
        return result;
    }
    result.ok = true;
    return result;
}
