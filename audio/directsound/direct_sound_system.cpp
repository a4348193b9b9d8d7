#include "audio/directsound/direct_sound_system.h"

#include "memory/mem_fill.h"
#include "memory/plain_field_run.h"
#include "platform/clock.h"
#include "platform/process_info.h"
#include "platform/thread_end_wait.h"

namespace {
// Pans of the two ring buffers, in hundredths of a decibel of attenuation of the other side.
constexpr int32_t PanHardLeft = -10000;
constexpr int32_t PanHardRight = 10000;
constexpr int32_t VolumeFull = 0;
}  // namespace

DirectSoundSystem::DirectSoundSystem() {
    setUp(CreatePlatformOutputDevice());
}

DirectSoundSystem::DirectSoundSystem(OutputDevice* outputDevice) {
    setUp(outputDevice);
}

// The output fields setUp clears in one go, in declaration order, closed by quit (an atomic,
// set on its own). A field added among them must be listed here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
constexpr FieldSpan OutputFields[] = {
    VX_FIELD_SPAN(DirectSoundSystem, device),
    VX_FIELD_SPAN(DirectSoundSystem, eventReady),
    VX_FIELD_SPAN(DirectSoundSystem, bufferBytes),
    VX_FIELD_SPAN(DirectSoundSystem, frameMask),
    VX_FIELD_SPAN(DirectSoundSystem, writePos),
    VX_FIELD_SPAN(DirectSoundSystem, bufferMicroseconds),
    VX_FIELD_SPAN(DirectSoundSystem, lastPass),
    VX_FIELD_SPAN(DirectSoundSystem, quit),
};
#pragma GCC diagnostic pop
static_assert(IsPlainFieldRun(OutputFields),
              "the output fields from device to lastPass are listed in order and plain");

// Creates the device, its primary output and the event, then starts the output thread, which
// waits on the event at once. Without a device nothing is started and open fails.
void DirectSoundSystem::setUp(OutputDevice* outputDevice) {
    MemFill(
        &device, 0,
        static_cast<uint32_t>(reinterpret_cast<char*>(&quit) - reinterpret_cast<char*>(&device)));
    quit = 0;
    bufferLock.Init();
    if (outputDevice == nullptr) return;
    if (!outputDevice->create(GetProcessInfo().consoleWindow)) {
        outputDevice->destroy(DestroyAndFree);
        return;
    }
    device = outputDevice;
    eventReady = device->createEvent();
    if (!eventReady) return;
    Thread::Start();
}

DirectSoundSystem::~DirectSoundSystem() {
    quit = 1;
    if (eventReady) device->signalEvent();
    // The wait is bounded by the clock; a thread that has not ended by then is ended from outside.
    if (Thread::running && WaitForThreadEnd(*this, OutputThreadQuitWaitMs) != ThreadEndWait::Ended)
        Thread::Terminate();
    StopBuffers();
    // Releases the primary output, the device and the event.
    DestroyObject(device, DestroyAndFree);
    bufferLock.Destroy();
}

bool DirectSoundSystem::open(uint16_t bits, uint32_t frameRate, uint16_t channels,
                             uint32_t format) {
    // Two channels into the two mono buffers, in 8- or 16-bit samples, is all the output stage
    // carries: any other layout would render past the locked ranges or leave part of them stale.
    if (channels != OutputBufferCount || (bits != 8 && bits != 16)) return false;
    // A pass renders in the sound system's format into the buffers it locked: the format changes
    // only while no pass runs, together with the buffers.
    bufferLock.Lock();
    bool ok = SoftwareSoundSystem::open(bits, frameRate, channels, format) && device != nullptr;
    if (ok) {
        StopBuffers();
        ok = device->startPrimary(OutputFormat{bits, frameRate, channels}) &&
             createBuffers(bits, frameRate);
    }
    bufferLock.Unlock();
    return ok;
}

bool DirectSoundSystem::createBuffers(uint16_t bits, uint32_t frameRate) {
    uint32_t frameBytes = bits / 8u;
    if (frameBytes == 0) return false;
    OutputFormat mono{bits, frameRate, 1};
    bufferBytes = OutputBufferBytes(frameBytes * frameRate, frameBytes);
    for (uint32_t i = 0; i < OutputBufferCount; ++i) {
        if (!device->createBuffer(i, mono, bufferBytes)) return false;
        SilenceBuffer(i);
        device->setVolume(i, VolumeFull);
        device->setFrequency(i, frameRate);
        if (i == OutputLeft) {
            device->setPan(i, PanHardLeft);
            if (!device->setNotifications(bufferBytes / 2, bufferBytes - frameBytes)) return false;
        } else {
            device->setPan(i, PanHardRight);
        }
    }
    frameMask = 0u - frameBytes;
    writePos[OutputLeft] = 0;
    writePos[OutputRight] = 0;
    bufferMicroseconds =
        static_cast<uint32_t>(uint64_t{bufferBytes / frameBytes} * 1000000u / frameRate);
    lastPass = static_cast<uint32_t>(ClockMicroseconds());
    // Started one after the other, then both put back to the start so that they play in step.
    device->play(OutputLeft);
    device->play(OutputRight);
    device->setPlayPosition(OutputLeft, 0);
    device->setPlayPosition(OutputRight, 0);
    return true;
}

void DirectSoundSystem::StopBuffers() {
    if (device == nullptr) return;
    for (uint32_t i = 0; i < OutputBufferCount; ++i) device->releaseBuffer(i);
    device->stopPrimary();
}
