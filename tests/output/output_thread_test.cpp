#include <atomic>
#include <chrono>
#include <thread>

#include "tests/output/output_fixture.h"
#include "tests/support/wait_for.h"

namespace {

// A device that sees whether the output thread had ended by itself (a terminated thread stays
// marked running) when destruction releases the buffers, and counts the thread's wake-ups.
class WatchingDevice : public VirtualOutputDevice {
public:
    void waitEvent() override {
        VirtualOutputDevice::waitEvent();
        ++wakes;
    }
    void releaseBuffer(uint32_t index) override {
        if (system != nullptr) threadEndedAtRelease = !system->Thread::running;
        VirtualOutputDevice::releaseBuffer(index);
    }

    DirectSoundSystem* system = nullptr;
    static std::atomic<uint32_t> wakes;
    static bool threadEndedAtRelease;
};
std::atomic<uint32_t> WatchingDevice::wakes{0};
bool WatchingDevice::threadEndedAtRelease = false;

TEST_F(OutputStageTest, NotificationsWakeTheThreadToRefill) {
    buildOpen();
    ASSERT_TRUE(WaitFor([&] { return device->eventWaits.load() >= 1; }));
    device->advance(4410, true);  // passes the middle: one notification
    ASSERT_TRUE(
        WaitFor([&] { return device->eventWaits.load() >= 2; }));  // back to waiting after a pass
    EXPECT_EQ(device->notificationsPassed, 1u);
    EXPECT_EQ(system->writePos[OutputLeft], 4410u);
    EXPECT_EQ(framesRendered(), 2205u);
}

TEST_F(OutputStageTest, DestructionWakesTheWaitingThreadWhichEndsByItself) {
    WatchingDevice* watching = NewObject<WatchingDevice>();
    WatchingDevice::wakes = 0;
    WatchingDevice::threadEndedAtRelease = false;
    DirectSoundSystem* watched = NewObject<DirectSoundSystem>(watching);
    ASSERT_TRUE(watched->open(16, 44100, 2, OutputSigned));
    ASSERT_TRUE(WaitFor([&] { return watching->eventWaits.load() >= 1; }));  // blocked in the wait
    watching->system = watched;
    watched->destroy(DestroyAndFree);
    EXPECT_EQ(WatchingDevice::wakes.load(), 1u);
    EXPECT_TRUE(WatchingDevice::threadEndedAtRelease);
}

TEST_F(OutputStageTest, DestructionWithoutAThreadReleasesTheDevice) {
    device->failEvent = true;
    build();
    ASSERT_TRUE(system->open(16, 44100, 2, OutputSigned));
    system->destroy(DestroyAndFree);  // the device's buffers are freed with it (checked by ASan)
    system = nullptr;
    device = nullptr;
}

}  // namespace
