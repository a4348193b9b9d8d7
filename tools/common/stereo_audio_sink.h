#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "tools/common/audio_file_format.h"

// Where a render's 16-bit stereo audio goes: written block by block as it is rendered, so memory
// stays the same however long the render, and complete only once finished. A regular file exists
// only under a temporary name until then (ReplacingFile).
class StereoAudioSink {
public:
    virtual ~StereoAudioSink() = default;
    // Appends frames frames of the two channels.
    virtual void write(const int16_t* left, const int16_t* right, uint32_t frames) = 0;
    // Completes the file and puts it in place; false with a message in error. A sink destroyed
    // without finishing leaves no file.
    virtual bool finish(std::string& error) = 0;
};

struct AudioOutput {
    std::string path;  // "-" for standard output
    AudioFileFormat format;
    uint32_t rate;
    uint64_t frames;  // how many frames will be written, when lengthKnown
    bool lengthKnown;
};

// The sink for output: libsndfile where the build has it, in RF64 where a WAV file could not hold
// the frames; our own WAV stream for WAV into a pipe, standard output or a device (libsndfile
// writes WAV only where it can seek back to the header) and in builds without libsndfile. Null
// with a message in error when the output cannot be opened or the format cannot be written.
std::unique_ptr<StereoAudioSink> OpenStereoAudioSink(const AudioOutput& output, std::string& error);
