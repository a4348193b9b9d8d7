#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/common/replacing_file.h"
#include "tools/common/stereo_audio_sink.h"

// A 16-bit stereo WAV file written block by block as the audio is rendered, without libsndfile.
// The header goes first: with the exact sizes when the length is known and fits, else with both
// sizes at 0xFFFFFFFF, the usual mark of a stream of unknown length. A regular file gets the exact
// sizes when finished; a pipe, standard output or a device keeps the first header, as nothing can
// be rewritten there.
class StereoWavStream : public StereoAudioSink {
public:
    // Opens the destination and writes the header; false with a message in error.
    bool open(const AudioOutput& output, std::string& error);
    void write(const int16_t* left, const int16_t* right, uint32_t frames) override;
    bool finish(std::string& error) override;

private:
    // Requests are gathered into writes of this many frames: fewer, larger writes cost the
    // system less than one per request.
    static constexpr uint32_t BlockFrames = 65536;
    static constexpr uint32_t BytesPerFrame = 4;

    void flush();

    ReplacingFile file_;
    uint32_t sampleRate_ = 0;
    uint64_t dataBytes_ = 0;
    std::vector<int16_t> block_ = std::vector<int16_t>(BlockFrames * 2);
    uint32_t blockFrames_ = 0;  // frames gathered in block_
};
