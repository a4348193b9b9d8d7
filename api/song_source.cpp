/*
 * Identifies a loaded song. A VXmu image is recognized by its magic and kept as is. A known
 * tracker format is converted to VXmu, with its title read from the source. Anything else is
 * rejected with a reason.
 */
#include "api/song_source.h"

#include <cstring>

#include "player/module_format.h"
#include "tools/convert/convert_tracker_file.h"
#include "tools/convert/source_formats.h"

bool ReadSongSource(const uint8_t* data, size_t size, SongSource& source, std::string& error) {
    uint32_t magic = 0;
    // Input shorter than the magic keeps magic at 0 and goes on to the format search.
    if (size >= sizeof(magic)) std::memcpy(&magic, data, sizeof(magic));
    if (magic == ModuleMagic) {
        source.image.assign(data, data + size);
        source.format = "VXmu";
        return true;
    }
    const SourceFormat* format = FindSourceFormat(data, size);
    if (format == nullptr) {
        error = "not a VXmu module, XM, S3M, IT or MOD song";
        return false;
    }
    ConversionResult converted = ConvertTrackerFile(std::vector<uint8_t>(data, data + size));
    if (!converted.ok) {
        error = converted.error;
        return false;
    }
    source.image = std::move(converted.image);
    source.format = format->name;
    source.title = format->read(data, size).title;
    // Trailing spaces and NULs are trimmed from the source title.
    while (!source.title.empty() && (source.title.back() == ' ' || source.title.back() == '\0'))
        source.title.pop_back();
    return true;
}
