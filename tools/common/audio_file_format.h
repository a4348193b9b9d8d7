#pragma once

#include <cstdint>
#include <string>

// The file formats the tools write audio in. WAV and RF64 hold the 16-bit samples as they are,
// FLAC losslessly; Ogg Vorbis and MP3 are lossy. (Ogg Opus is missing: it takes no 44.1 kHz.)
enum class AudioFileFormat { Wav, Rf64, Flac, Ogg, Mp3 };

// The format a --format value names ("wav", "rf64", "flac", "ogg", "mp3"); false for any other.
bool ParseAudioFileFormat(const std::string& name, AudioFileFormat& format);
// The format a file name's extension names (in any case, ".oga" as Ogg too); WAV when it names
// none, as for standard output ("-") or a device.
AudioFileFormat AudioFileFormatOf(const std::string& path);
const char* AudioFileFormatName(AudioFileFormat format);

// A WAV file's RIFF size field counts the data and the 36 header bytes before it, in 32 bits.
constexpr uint64_t MaxWavDataBytes = UINT32_MAX - 36;
// WAV as asked for, or RF64 when frames frames of frameBytes bytes would overflow a WAV file.
AudioFileFormat ContainerFor(AudioFileFormat format, uint64_t frames, uint32_t frameBytes);
