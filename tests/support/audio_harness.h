#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "audio/converting_sound_system.h"
#include "tests/support/recording_mixer.h"
#include "tests/support/virtual_clock.h"

struct SampleEntry;

// A ConvertingSoundSystem opened for 16-bit stereo output on a virtual clock, with a pool of
// voices and a RecordingMixer attached (unless told otherwise), and the sample data it plays.
class AudioHarness {
public:
    struct Options {
        uint16_t voices = 8;
        uint32_t rate = 44100;
        uint16_t channels = 2;
        bool recordingMixer = true;
    };

    AudioHarness();
    explicit AudioHarness(const Options& options);
    ~AudioHarness();
    AudioHarness(const AudioHarness&) = delete;
    AudioHarness& operator=(const AudioHarness&) = delete;

    // Registers signed 8-bit mono data held by the harness; loopEnd 0 means no loop.
    SampleEntry* addSample(const std::vector<int8_t>& data, uint32_t rate = 44100,
                           uint32_t loopStart = 0, uint32_t loopEnd = 0, bool pingPong = false);
    // A sample of frames frames, every value the same.
    SampleEntry* addConstantSample(uint32_t frames, int8_t value = 64, uint32_t loopStart = 0,
                                   uint32_t loopEnd = 0, bool pingPong = false);

    // Renders frames frames with the lock held, appending them to left and right.
    void render(uint32_t frames);

    VirtualClock clock;
    ConvertingSoundSystem* system = nullptr;
    RecordingMixer* mixer = nullptr;  // owned by the system; null without a recording mixer
    std::vector<int16_t> left;
    std::vector<int16_t> right;

private:
    std::vector<std::unique_ptr<std::vector<int8_t>>> data_;
};
