#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/common/replacing_file.h"
#include "tools/common/stereo_audio_sink.h"

typedef struct sf_private_tag SNDFILE;

// 16-bit stereo audio written through libsndfile in any of the tools' formats, block by block, into
// the descriptor of a ReplacingFile (which puts a regular file in place once it is complete).
class SoundFileStream : public StereoAudioSink {
public:
    ~SoundFileStream() override;
    // Opens the destination and the encoder for format; false with a message in error (also when
    // libsndfile cannot write the format there, such as WAV into a pipe).
    bool open(const std::string& path, AudioFileFormat format, uint32_t rate, std::string& error);
    void write(const int16_t* left, const int16_t* right, uint32_t frames) override;
    bool finish(std::string& error) override;

private:
    // Frames gathered for one call into the encoder.
    static constexpr uint32_t BlockFrames = 65536;

    void flush();
    bool close();

    ReplacingFile file_;
    SNDFILE* sound_ = nullptr;
    std::vector<int16_t> block_ = std::vector<int16_t>(BlockFrames * 2);
    uint32_t blockFrames_ = 0;  // frames gathered in block_
    bool failed_ = false;       // the encoder took fewer frames than it was given
};
