/*
 * Chooses and opens the sink for an AudioOutput: a SoundFileStream when libsndfile is built in,
 * otherwise the StereoWavStream. Either sink is returned only after it opens successfully.
 */
#include "tools/common/stereo_audio_sink.h"

#include "tools/common/replacing_file.h"
#include "tools/common/wav_stream.h"
#if VX_HAVE_SNDFILE
#include "tools/common/sndfile/sound_file_stream.h"
#endif

namespace {

constexpr uint32_t StereoFrameBytes = 4;

}  // namespace

std::unique_ptr<StereoAudioSink> OpenStereoAudioSink(const AudioOutput& output,
                                                     std::string& error) {
    const bool wav = output.format == AudioFileFormat::Wav;
#if VX_HAVE_SNDFILE
    // With libsndfile, every format other than WAV, and WAV to a path that goes through a
    // temporary file, uses SoundFileStream. WAV written in place falls through to StereoWavStream.
    if (!wav || !ReplacingFile::WritesInPlace(output.path)) {
        AudioFileFormat format = output.format;
        // The container can be chosen by size only when the frame count is known; a stereo frame
        // is two 16-bit samples.
        if (output.lengthKnown) format = ContainerFor(format, output.frames, StereoFrameBytes);
        auto sink = std::make_unique<SoundFileStream>();
        if (!sink->open(output.path, format, output.rate, error)) return nullptr;
        return sink;
    }
#endif
    // Reached in builds without libsndfile, or for WAV written in place.
    if (!wav) {
        error = std::string("this build writes no ") + AudioFileFormatName(output.format) +
                " (it has no libsndfile)";
        return nullptr;
    }
    auto sink = std::make_unique<StereoWavStream>();
    if (!sink->open(output, error)) return nullptr;
    return sink;
}
