#include "frame/song_playback.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "audio/current_sound_system.h"
#include "tests/support/virtual_output_device.h"
#include "memory/object.h"

namespace {

// A device that counts its own destruction and whether the output thread was still waiting on its
// event then.
class ObservedDevice : public VirtualOutputDevice {
public:
    ~ObservedDevice() override {
        ++destroyed;
        if (waiting.load() > 0) ++destroyedUnderThread;
    }
    void waitEvent() override {
        ++waiting;
        VirtualOutputDevice::waitEvent();
        --waiting;
    }
    std::atomic<int> waiting{0};
    static int destroyed;
    static int destroyedUnderThread;
};
int ObservedDevice::destroyed = 0;
int ObservedDevice::destroyedUnderThread = 0;

// When the set-up fails after the output thread started, the frame goes on to shut down and
// destroy the heap: the thread and everything it touches must be gone before that.
TEST(SongPlayback, AFailedSetUpEndsTheOutputThreadAndReleasesTheDevice) {
    struct Case {
        const char* name;
        bool failOpen;  // the device refuses the primary format, so open fails
    };
    const Case cases[] = {{"module rejected", false}, {"open refused", true}};
    std::vector<uint32_t> notAModule(64, 0);  // writable and aligned, but no module
    for (const Case& c : cases) {
        ObservedDevice::destroyed = 0;
        ObservedDevice::destroyedUnderThread = 0;
        auto* device = NewObject<ObservedDevice>();
        ASSERT_NE(device, nullptr);
        device->failPrimaryFormat = c.failOpen;
        EXPECT_FALSE(StartSongPlayback(device, reinterpret_cast<uint8_t*>(notAModule.data()),
                                       static_cast<uint32_t>(notAModule.size() * 4)))
            << c.name;
        EXPECT_EQ(ObservedDevice::destroyed, 1) << c.name;
        EXPECT_EQ(ObservedDevice::destroyedUnderThread, 0) << c.name;
        EXPECT_EQ(CurrentSoundSystem(), nullptr) << c.name;  // the sound system is gone as well
    }
}

}  // namespace
