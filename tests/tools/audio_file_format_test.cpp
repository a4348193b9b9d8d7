/*
 * Checks how an output path's last extension picks a format, with case ignored, that format names
 * parse back exactly, and where ContainerFor turns a WAV request into RF64.
 */
#include <gtest/gtest.h>

#include <string>

#include "tools/common/audio_file_format.h"

namespace {

// Only the final component's extension counts: a dot in a directory name, extra text after the
// extension, or "-" all leave WAV.
TEST(AudioFileFormat, TheExtensionNamesTheFormatAndAnythingElseIsWav) {
    const struct {
        const char* path;
        AudioFileFormat format;
    } cases[] = {
        {"out.wav", AudioFileFormat::Wav},
        {"out.FLAC", AudioFileFormat::Flac},
        {"a.b/out.rf64", AudioFileFormat::Rf64},
        {"out.ogg", AudioFileFormat::Ogg},
        {"out.oga", AudioFileFormat::Ogg},
        {"out.mp3", AudioFileFormat::Mp3},
        {"-", AudioFileFormat::Wav},
        {"/dev/null", AudioFileFormat::Wav},
        {"dir.flac/out", AudioFileFormat::Wav},
        {"out.flac.part2", AudioFileFormat::Wav},
    };
    for (const auto& c : cases) EXPECT_EQ(AudioFileFormatOf(c.path), c.format) << c.path;
}

TEST(AudioFileFormat, NamesAreExactAndRoundTrip) {
    for (AudioFileFormat format :
         {AudioFileFormat::Wav, AudioFileFormat::Rf64, AudioFileFormat::Flac, AudioFileFormat::Ogg,
          AudioFileFormat::Mp3}) {
        // parsed starts as Rf64, so for the other four formats a passing check shows the parser
        // wrote the value.
        AudioFileFormat parsed = AudioFileFormat::Rf64;
        EXPECT_TRUE(ParseAudioFileFormat(AudioFileFormatName(format), parsed));
        EXPECT_EQ(parsed, format);
    }
    // Names are case-sensitive and take no spaces; a failed parse leaves its output alone, which
    // unchanged keeping Flac shows.
    AudioFileFormat unchanged = AudioFileFormat::Flac;
    for (const char* name : {"WAV", "opus", "", "wav "})
        EXPECT_FALSE(ParseAudioFileFormat(name, unchanged)) << name;
    EXPECT_EQ(unchanged, AudioFileFormat::Flac);
}

// 16-bit stereo: a WAV file holds 1,073,741,814 frames (6.76 hours at 44.1 kHz).
TEST(AudioFileFormat, WavTurnsRf64OnlyWhereItWouldOverflow) {
    // At 4 bytes per frame this is the largest frame count whose data fits; one frame more
    // switches WAV to Rf64, while FLAC is never switched.
    const uint64_t fits = MaxWavDataBytes / 4;
    EXPECT_EQ(fits, 1073741814u);
    EXPECT_EQ(ContainerFor(AudioFileFormat::Wav, fits, 4), AudioFileFormat::Wav);
    EXPECT_EQ(ContainerFor(AudioFileFormat::Wav, fits + 1, 4), AudioFileFormat::Rf64);
    EXPECT_EQ(ContainerFor(AudioFileFormat::Flac, fits + 1, 4), AudioFileFormat::Flac);
}

}  // namespace
