/*
 * Renders a module file, or the embedded song when none is given, to an audio file in the chosen
 * format, streaming blocks into a sink as they are produced. RunRender checks every option before
 * reading input, fixes a render length and opens the sink. StreamModule then pushes sample blocks
 * into it while a progress bar on err follows. The sink is finished only after a successful
 * render.
 */
#include "tools/vxrender/render_command.h"

#include <cmath>

#include "data/embedded_song.h"
#include "tools/common/command_line.h"
#include "tools/common/exit_codes.h"
#include "tools/common/file_bytes.h"
#include "tools/common/offline_render.h"
#include "tools/common/progress_bar.h"
#include "tools/common/terminal.h"
#include "tools/common/stereo_audio_sink.h"

namespace {

// The longest render: 2^40 frames, about 288 days (longer than a WAV file holds goes to RF64).
constexpr uint64_t MaxFrames = uint64_t{1} << 40;
// One pass of a song that never wraps ends after ten minutes.
constexpr uint64_t PassLimitFrames = uint64_t{AudioChainRate} * 60 * 10;

const char* const Usage =
    "usage: vxrender [MODULE] -o OUT.wav|- [--format wav|rf64|flac|ogg|mp3] "
    "[--frames N | --seconds S] [--voices V] [--interpolation 0|1|2]\n";

int UsageError(std::FILE* err, const std::string& message) {
    std::fprintf(err, "vxrender: %s\n%s", message.c_str(), Usage);
    return ExitUsage;
}

}  // namespace

int RunRender(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
    CommandLine line;
    std::string error;
    const std::vector<OptionRule> options = {
        {"output", 'o', true}, {"format", 0, true}, {"frames", 0, true},
        {"seconds", 0, true},  {"voices", 0, true}, {"interpolation", 0, true},
        {"help", 'h', false},
    };
    if (!line.parse(args, options, error)) return UsageError(err, error);
    if (line.has("help")) {
        std::fputs(Usage, out);
        return ExitSuccess;
    }
    if (line.positionals().size() > 1) return UsageError(err, "more than one module given");
    if (!line.has("output") || line.value("output").empty())
        return UsageError(err, "no output file given (-o)");
    if (line.has("frames") && line.has("seconds"))
        return UsageError(err, "--frames and --seconds exclude each other");
    // The format starts from what AudioFileFormatOf makes of the output name; --format, when
    // given, replaces it.
    AudioFileFormat format = AudioFileFormatOf(line.value("output"));
    if (line.has("format") && !ParseAudioFileFormat(line.value("format"), format))
        return UsageError(err, "--format needs wav, rf64, flac, ogg or mp3");

    // By default the render is one pass, capped at PassLimitFrames if the song never wraps.
    // --frames or --seconds replaces this with an exact frame count.
    RenderLength length{true, PassLimitFrames};
    if (line.has("frames")) {
        uint64_t frames = 0;
        if (!ParseUnsigned(line.value("frames"), MaxFrames, frames))
            return UsageError(
                err, "--frames needs a whole number of frames up to " + std::to_string(MaxFrames));
        length = {false, frames};
    } else if (line.has("seconds")) {
        double seconds = 0;
        // The bound is checked on the unrounded product, and the message gives it in whole seconds
        // as MaxFrames divided by the rate.
        if (!ParseNonNegative(line.value("seconds"), seconds) ||
            seconds * AudioChainRate > MaxFrames)
            return UsageError(err, "--seconds needs a non-negative number of seconds up to " +
                                       std::to_string(MaxFrames / AudioChainRate));
        length = {false, static_cast<uint64_t>(std::llround(seconds * AudioChainRate))};
    }

    OfflineRenderSettings settings;
    if (line.has("voices")) {
        uint64_t voices = 0;
        // ParseUnsigned only bounds from above, so zero voices is rejected separately.
        if (!ParseUnsigned(line.value("voices"), 65535, voices) || voices == 0)
            return UsageError(err, "--voices needs a number from 1 to 65535");
        settings.voices = static_cast<uint16_t>(voices);
    }
    if (line.has("interpolation")) {
        uint64_t mode = 0;
        if (!ParseUnsigned(line.value("interpolation"), 2, mode))
            return UsageError(err, "--interpolation needs 0, 1 or 2");
        settings.interpolation = static_cast<uint32_t>(mode);
    }

    std::vector<uint8_t> image;
    std::string source = "the embedded song";
    if (line.positionals().empty()) {
        image.assign(EmbeddedSongImage, EmbeddedSongImage + EmbeddedSongSize);
    } else {
        source = line.positionals()[0];
        if (!ReadFileBytes(source, image)) {
            std::fprintf(err, "vxrender: cannot read %s\n", source.c_str());
            return ExitFailure;
        }
    }

    // The audio goes to the file request by request: memory stays the same however long the render.
    std::unique_ptr<StereoAudioSink> sink = OpenStereoAudioSink(
        {line.value("output"), format, AudioChainRate, length.frames, !length.onePass}, error);
    // The sink was opened with the frame count and !onePass, which is true only when --frames or
    // --seconds fixed the length.
    if (sink == nullptr) {
        std::fprintf(err, "vxrender: %s\n", error.c_str());
        return ExitFailure;
    }
    ProgressBar progress(err, IsTerminal(err));
    // The bar receives a total of 0 while a one-pass render's length is unknown.
    uint64_t total = length.onePass ? 0 : length.frames;  // a pass has no known length
    uint64_t frames = 0;
    bool wrapped = false;
    // Each block is written as it arrives and counted, so frames ends as the number actually
    // rendered.
    bool rendered = StreamModule(
        image, settings, length,
        [&](const int16_t* left, const int16_t* right, uint32_t n) {
            sink->write(left, right, n);
            frames += n;
        },
        wrapped, error, [&](uint64_t done) { progress.update(done, total, AudioChainRate); });
    // A final update shows the counted frames after success. finish runs on failure too, before
    // the error message is printed.
    if (rendered) progress.update(frames, total, AudioChainRate);
    progress.finish();
    if (!rendered) {
        std::fprintf(err, "vxrender: %s: %s\n", source.c_str(), error.c_str());
        return ExitFailure;
    }
    // A one-pass render that never wrapped stopped at the cap; it still succeeds, with this
    // warning.
    if (length.onePass && !wrapped)
        std::fprintf(err,
                     "vxrender: the song did not wrap within %llu frames; rendered that many\n",
                     static_cast<unsigned long long>(length.frames));

    // Finishing the sink comes last, and its failure still exits 1 even though every frame was
    // rendered.
    if (!sink->finish(error)) {
        std::fprintf(err, "vxrender: %s\n", error.c_str());
        return ExitFailure;
    }
    return ExitSuccess;
}
