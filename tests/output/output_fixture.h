#pragma once
// A DirectSoundSystem on a virtual device that the test steps by hand. The output thread runs and
// waits on the device's event, which only advance(..., true) or destruction signals, so the test
// calls Refill itself.
#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "audio/directsound/direct_sound_system.h"
#include "tests/support/virtual_output_device.h"
#include "memory/object.h"
#include "tests/support/recording_mixer.h"
#include "tests/support/virtual_clock.h"

class OutputStageTest : public ::testing::Test {
protected:
    ~OutputStageTest() override {
        if (system != nullptr) {
            system->destroy(DestroyAndFree);  // with the device it was given
        } else if (device != nullptr) {
            device->destroy(DestroyAndFree);
        }
    }

    // Constructs the sound system on device (which it then owns).
    void build() { system = NewObject<DirectSoundSystem>(device); }

    // The program's output: 16-bit signed stereo at 44100 Hz, one voice and a RecordingMixer, whose
    // conversion writes each frame's running index, so a ring shows which frames landed where.
    void buildOpen() {
        build();
        ASSERT_TRUE(system->open(16, 44100, 2, OutputSigned));
        ASSERT_TRUE(system->setVoiceCount(1));
        mixer = NewObject<RecordingMixer>();
        ASSERT_TRUE(system->setMixer(mixer));
    }

    // The 16-bit values of ring buffer index.
    std::vector<uint16_t> ring(uint32_t index) const {
        const VirtualOutputDevice::Buffer& buffer = device->buffers[index];
        std::vector<uint16_t> values(buffer.bytes / 2);
        std::memcpy(values.data(), buffer.data, values.size() * 2);
        return values;
    }

    // Frames rendered so far (each render call's passes reach the conversion).
    uint32_t framesRendered() const { return mixer->framesConverted(); }

    VirtualClock clock;
    VirtualOutputDevice* device = NewObject<VirtualOutputDevice>();
    DirectSoundSystem* system = nullptr;
    RecordingMixer* mixer = nullptr;  // owned by the system
};
