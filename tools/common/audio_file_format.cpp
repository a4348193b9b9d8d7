/*
 * Maps format names and file extensions to AudioFileFormat through one table, Names, which
 * parsing, extension lookup and naming all search in order. Ogg is listed twice, so "ogg" and
 * "oga" both parse to it, while AudioFileFormatName returns the first match, "ogg". ContainerFor
 * switches WAV to RF64 when the data would not fit WAV's 32-bit size field.
 */
#include "tools/common/audio_file_format.h"

#include <cctype>

namespace {

struct FormatName {
    const char* name;
    AudioFileFormat format;
};

constexpr FormatName Names[] = {
    {"wav", AudioFileFormat::Wav}, {"rf64", AudioFileFormat::Rf64}, {"flac", AudioFileFormat::Flac},
    {"ogg", AudioFileFormat::Ogg}, {"oga", AudioFileFormat::Ogg},   {"mp3", AudioFileFormat::Mp3},
};

std::string Lowercase(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

bool ParseAudioFileFormat(const std::string& name, AudioFileFormat& format) {
    for (const FormatName& entry : Names) {
        if (name == entry.name) {
            format = entry.format;
            return true;
        }
    }
    return false;
}

AudioFileFormat AudioFileFormatOf(const std::string& path) {
    const size_t dot = path.find_last_of('.');
    const size_t slash = path.find_last_of("/\\");
    // The dot must come after the last slash, so a directory such as "dir.x/out" is not read as
    // having an extension. With no extension, or one that names no format, WAV stays, because
    // ParseAudioFileFormat assigns format only on a match. Lowercasing first lets ".FLAC" match,
    // since the table comparison is case-sensitive.
    AudioFileFormat format = AudioFileFormat::Wav;
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        ParseAudioFileFormat(Lowercase(path.substr(dot + 1)), format);
    return format;
}

const char* AudioFileFormatName(AudioFileFormat format) {
    for (const FormatName& entry : Names)
        if (entry.format == format) return entry.name;
    return "?";
}

AudioFileFormat ContainerFor(AudioFileFormat format, uint64_t frames, uint32_t frameBytes) {
    // Dividing the limit by frameBytes, instead of multiplying frames by it, cannot overflow. With
    // 4-byte frames, a WAV file holds up to (UINT32_MAX - 36) / 4 = 1073741814 frames; one more
    // switches to RF64.
    if (format == AudioFileFormat::Wav && frames > MaxWavDataBytes / frameBytes)
        return AudioFileFormat::Rf64;
    return format;
}
