/*
 * Tests DirectSoundSystem construction and open over a VirtualOutputDevice. open sets up a playing
 * primary buffer and two mono rings, one panned hard left and one hard right. Their size comes
 * from the format, with a frame mask and two notification offsets. The tests also cover reopening,
 * which replaces both rings, refused formats, which keep the old setup, and open waiting on
 * bufferLock while a pass holds it. Each open step that can fail is checked for which rings
 * remain. Construction takes ownership of the device; with no device or no event, no output thread
 * starts.
 */
#include "tests/output/output_fixture.h"

#include <atomic>
#include <chrono>
#include <new>
#include <thread>

#include "platform/process_info.h"

namespace {

struct BufferCase {
    uint16_t bits;
    uint32_t rate;
    uint32_t bufferBytes;
    uint32_t frameMask;
};

class BufferSizeTest : public OutputStageTest, public ::testing::WithParamInterface<BufferCase> {};

// Each ring holds a tenth of a second of one channel: 16 bits at 44100 Hz is 88200 bytes per
// second, so 8820. The second notification sits one frame (bits / 8 bytes) before the end, and the
// frame mask clears the low offset bit for 2-byte frames.
TEST_P(BufferSizeTest, OpenSizesBuffersMasksFramesAndPlacesNotifications) {
    const BufferCase& c = GetParam();
    build();
    ASSERT_TRUE(system->open(c.bits, c.rate, 2, OutputAutomatic));
    uint32_t frameBytes = c.bits / 8u;
    EXPECT_EQ(system->bufferBytes, c.bufferBytes);
    EXPECT_EQ(system->frameMask, c.frameMask);
    for (const VirtualOutputDevice::Buffer& buffer : device->buffers) {
        EXPECT_EQ(buffer.bytes, c.bufferBytes);
        EXPECT_EQ(buffer.format.bits, c.bits);
        EXPECT_EQ(buffer.format.rate, c.rate);
        EXPECT_EQ(buffer.format.channels, 1);
    }
    ASSERT_EQ(device->notificationCount, 2u);
    EXPECT_EQ(device->notifications[0], c.bufferBytes / 2);
    EXPECT_EQ(device->notifications[1], c.bufferBytes - frameBytes);
}

// At 8 bits and 22050 Hz the rate is 22050 bytes per second, giving 2205. At 16 bits and 22055 Hz,
// 44110 / 10 = 4411 is raised to the even 4412.
INSTANTIATE_TEST_SUITE_P(
    Formats, BufferSizeTest,
    ::testing::Values(BufferCase{16, 44100, 8820, 0xFFFFFFFEu},  // 4410 frames, 100 ms
                      BufferCase{8, 22050, 2205, 0xFFFFFFFFu},
                      BufferCase{16, 22055, 4412,
                                 0xFFFFFFFEu},            // a tenth of 44110 raised to whole frames
                      BufferCase{8, 39, 4, 0xFFFFFFFFu},  // byte rates below 40 give 4 bytes
                      BufferCase{16, 15, 4, 0xFFFFFFFEu}, BufferCase{16, 1, 4, 0xFFFFFFFEu}));

// The console window is read at construction, not at open: it is cleared again before open and the
// device still holds it.
TEST_F(OutputStageTest, OpenBuildsTheChainLeftAndRightInStep) {
    int windowMarker = 0;
    GetProcessInfo().consoleWindow = &windowMarker;
    build();
    GetProcessInfo().consoleWindow = nullptr;
    EXPECT_EQ(device->window, &windowMarker);
    ASSERT_TRUE(system->open(16, 44100, 2, OutputSigned));

    EXPECT_TRUE(device->primaryPlaying);
    EXPECT_EQ(device->primaryFormat.bits, 16);
    EXPECT_EQ(device->primaryFormat.rate, 44100u);
    EXPECT_EQ(device->primaryFormat.channels, 2);
    const VirtualOutputDevice::Buffer& left = device->buffers[OutputLeft];
    const VirtualOutputDevice::Buffer& right = device->buffers[OutputRight];
    EXPECT_EQ(left.pan, -10000);
    EXPECT_EQ(right.pan, 10000);
    for (const VirtualOutputDevice::Buffer* buffer : {&left, &right}) {
        EXPECT_EQ(buffer->volume, 0);
        EXPECT_EQ(buffer->frequency, 44100u);
        EXPECT_TRUE(buffer->playing);
        EXPECT_EQ(buffer->playPosition, 0u);
    }
    EXPECT_EQ(system->writePos[OutputLeft], 0u);
    EXPECT_EQ(system->writePos[OutputRight], 0u);
}

// Reopening releases and recreates each ring once and resets play and write positions that were at
// 1000. With 2205 bytes the notifications land at 2205 / 2 = 1102 and at 2205 - 1.
TEST_F(OutputStageTest, ReopeningReplacesBothBuffersWithTheNewFormat) {
    build();
    ASSERT_TRUE(system->open(16, 44100, 2, OutputSigned));
    device->advance(1000, false);
    system->writePos[OutputLeft] = system->writePos[OutputRight] = 1000;
    ASSERT_TRUE(system->open(8, 22050, 2, OutputAutomatic));
    for (const VirtualOutputDevice::Buffer& buffer : device->buffers) {
        EXPECT_EQ(buffer.created, 2u);
        EXPECT_EQ(buffer.released, 1u);
        EXPECT_EQ(buffer.bytes, 2205u);
        EXPECT_EQ(buffer.playPosition, 0u);
    }
    EXPECT_EQ(system->writePos[OutputLeft], 0u);
    EXPECT_EQ(system->writePos[OutputRight], 0u);
    EXPECT_EQ(device->notifications[0], 1102u);
    EXPECT_EQ(device->notifications[1], 2204u);
}

TEST_F(OutputStageTest, NoDeviceLeavesNothingStartedAndOpenFails) {
    device->failCreate = true;
    build();  // the system gives the device up at once
    EXPECT_EQ(system->device, nullptr);
    EXPECT_FALSE(system->Thread::running);
    EXPECT_EQ(system->Thread::handle, nullptr);
    EXPECT_FALSE(system->open(16, 44100, 2, OutputSigned));
}

// An explicit null device is treated like one that failed to create: no device is kept and open
// fails.
TEST_F(OutputStageTest, NullDeviceMeansNoDevice) {
    device->destroy(DestroyAndFree);
    device = nullptr;
    system = NewObject<DirectSoundSystem>(static_cast<OutputDevice*>(nullptr));
    EXPECT_EQ(system->device, nullptr);
    EXPECT_FALSE(system->open(16, 44100, 2, OutputSigned));
}

// The event is needed only by the output thread; open still builds the rings without it.
TEST_F(OutputStageTest, WithoutTheEventNoThreadRuns) {
    device->failEvent = true;
    build();
    EXPECT_FALSE(system->Thread::running);
    EXPECT_EQ(system->Thread::handle, nullptr);
    EXPECT_TRUE(system->open(16, 44100, 2, OutputSigned));
}

// Construction clears the output fields whatever the memory held before; here on a device
// without an event, so that no thread starts and the device stays.
TEST_F(OutputStageTest, ConstructionClearsTheOutputFields) {
    device->failEvent = true;
    alignas(DirectSoundSystem) unsigned char memory[sizeof(DirectSoundSystem)];
    std::memset(memory, 0xA5, sizeof memory);
    // The 0xA5 fill makes any field the constructor leaves unset show up as nonzero.
    DirectSoundSystem* dirty = new (memory) DirectSoundSystem(device);
    EXPECT_EQ(dirty->device, device);
    device = nullptr;  // the system owns it now
    EXPECT_FALSE(dirty->eventReady);
    EXPECT_EQ(dirty->bufferBytes, 0u);
    EXPECT_EQ(dirty->frameMask, 0u);
    EXPECT_EQ(dirty->writePos[OutputLeft], 0u);
    EXPECT_EQ(dirty->writePos[OutputRight], 0u);
    EXPECT_EQ(dirty->bufferMicroseconds, 0u);
    EXPECT_EQ(dirty->lastPass, 0u);
    EXPECT_EQ(dirty->quit, 0);
    // The memory is a local array, so destroy is called with 0 rather than DestroyAndFree.
    dirty->destroy(0);
}

// A 24-bit format is refused before the device is touched: no ring is created and the primary
// buffer does not start.
TEST_F(OutputStageTest, OpenRefusedBySoftwareSoundSystemTouchesNoDevice) {
    build();
    EXPECT_FALSE(system->open(24, 44100, 2, OutputAutomatic));
    EXPECT_EQ(device->buffers[OutputLeft].created, 0u);
    EXPECT_FALSE(device->primaryPlaying);
}

// Every layout here is refused, bits other than 8 or 16 or channel counts other than 2. After each
// refusal the format stays 16-bit stereo at 44100 Hz and both rings were created once, never
// released and are still playing.
TEST_F(OutputStageTest, OpenRefusesLayoutsTheBuffersCannotCarryAndKeepsTheOldOne) {
    struct Case {
        uint16_t bits;
        uint16_t channels;
    };
    const Case cases[] = {{16, 1}, {16, 4}, {8, 1}, {8, 6}, {24, 2}, {32, 2}, {12, 2}};
    build();
    ASSERT_TRUE(system->open(16, 44100, 2, OutputSigned));
    for (const Case& c : cases) {
        EXPECT_FALSE(system->open(c.bits, 22050, c.channels, OutputSigned))
            << c.bits << "/" << c.channels;
        EXPECT_EQ(system->outputChannels, 2u);
        EXPECT_EQ(system->outputBits, 16u);
        EXPECT_EQ(system->outputRate, 44100u);
        for (const VirtualOutputDevice::Buffer& buffer : device->buffers) {
            EXPECT_EQ(buffer.created, 1u);
            EXPECT_EQ(buffer.released, 0u);
            EXPECT_TRUE(buffer.playing);
        }
    }
}

// A pass holds bufferLock from reading the play positions until it has rendered; a reopening that
// changed the format before taking it would have the pass render the new format into old buffers.
TEST_F(OutputStageTest, ReopeningChangesTheFormatOnlyOnceNoPassRuns) {
    build();
    ASSERT_TRUE(system->open(16, 44100, 2, OutputSigned));
    // Holding bufferLock here stands in for a running pass; the opener thread must not change the
    // format until it is released.
    system->bufferLock.Lock(true);  // a pass in progress
    std::atomic<bool> reopened{false};
    std::thread opener([&] { reopened = system->open(8, 22050, 2, OutputAutomatic); });
    bool formatChanged = false;
    // Polls for about 200 ms; a format change seen before the unlock would fail the test.
    for (int i = 0; i < 200 && !formatChanged; ++i) {
        formatChanged = system->outputBits != 16 || system->outputRate != 44100;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_FALSE(formatChanged);
    system->bufferLock.Unlock();
    opener.join();
    EXPECT_TRUE(reopened);
    EXPECT_EQ(system->outputBits, 8u);
    EXPECT_EQ(device->buffers[OutputLeft].bytes, 2205u);
}

// A setup step to make fail, and how many of each ring should still exist afterwards (0 or 1).
struct OpenFailure {
    const char* name;
    void (*inject)(VirtualOutputDevice& device);
    uint32_t leftBuffersLeft;  // buffers that stay after the failure
    uint32_t rightBuffersLeft;
};

class OpenFailureTest : public OutputStageTest,
                        public ::testing::WithParamInterface<OpenFailure> {};

// The left ring is never left playing, whichever step fails.
TEST_P(OpenFailureTest, OpenReportsTheFailureAndKeepsWhatWasCreated) {
    const OpenFailure& failure = GetParam();
    failure.inject(*device);
    build();
    EXPECT_FALSE(system->open(16, 44100, 2, OutputSigned));
    EXPECT_EQ(device->hasBuffer(OutputLeft) ? 1u : 0u, failure.leftBuffersLeft);
    EXPECT_EQ(device->hasBuffer(OutputRight) ? 1u : 0u, failure.rightBuffersLeft);
    EXPECT_FALSE(device->buffers[OutputLeft].playing);
}

// A failure in the primary format, primary play or left ring step leaves no ring at all. A failure
// in the notifications or right ring step leaves the left ring but no right ring.
INSTANTIATE_TEST_SUITE_P(
    Steps, OpenFailureTest,
    ::testing::Values(
        OpenFailure{"PrimaryFormat", [](VirtualOutputDevice& d) { d.failPrimaryFormat = true; }, 0,
                    0},
        OpenFailure{"PrimaryPlay", [](VirtualOutputDevice& d) { d.failPrimaryPlay = true; }, 0, 0},
        OpenFailure{"LeftBuffer",
                    [](VirtualOutputDevice& d) { d.buffers[OutputLeft].failCreate = true; }, 0, 0},
        OpenFailure{"Notifications", [](VirtualOutputDevice& d) { d.failNotifications = true; }, 1,
                    0},
        OpenFailure{"RightBuffer",
                    [](VirtualOutputDevice& d) { d.buffers[OutputRight].failCreate = true; }, 1,
                    0}),
    [](const ::testing::TestParamInfo<OpenFailure>& caseInfo) {
        // Each case's name becomes the suffix of its test name.
        return std::string(caseInfo.param.name);
    });

}  // namespace
