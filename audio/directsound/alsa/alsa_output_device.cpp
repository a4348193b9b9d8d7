#include "audio/directsound/alsa/alsa_output_device.h"

#include <alsa/asoundlib.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "audio/directsound/notification_pass.h"
#include "memory/allocator.h"
#include "memory/mem_fill.h"
#include "memory/object.h"

namespace {

// Frames of the largest single write; ALSA's period is used when it is smaller.
constexpr uint32_t MaxWriteFrames = 2048;
// The buffer and period ALSA is asked for; it may give others. A blocking write waits for a period
// of room and then goes in one call, so the period sets how often the feeder writes: a quarter of
// the buffer, the largest piece the feeder takes from the rings. Left to choose, ALSA's PulseAudio
// plugin settles on 32-frame periods, and each write and wait is a round trip through the plugin's
// thread: over 5,000 write and poll calls a second, about 600 with 10 ms periods, 280 with these.
constexpr unsigned int RequestedBufferMicroseconds = 100000;
constexpr unsigned int RequestedPeriodMicroseconds = RequestedBufferMicroseconds / 4;
// How long the feeder rests after a write that failed for good, so a dead device costs no CPU.
constexpr auto FailedWritePause = std::chrono::milliseconds(20);

// ALSA reports problems on stderr by default; the program's console shows only its banner.
void QuietAlsaErrors(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

OutputDevice* CreatePlatformOutputDevice() {
    return NewObject<AlsaOutputDevice>();
}

AlsaOutputDevice::AlsaOutputDevice() = default;

AlsaOutputDevice::~AlsaOutputDevice() {
    {
        std::lock_guard<std::mutex> hold(mutex_);
        quit_ = true;
    }
    changed_.notify_all();
    if (feederStarted_) pthread_join(feeder_, nullptr);
    if (pcm_ != nullptr) {
        snd_pcm_drop(pcm_);
        snd_pcm_close(pcm_);
    }
    for (Ring& ring : rings_) MemFree(ring.data);
    MemFree(block_);
}

bool AlsaOutputDevice::create(void*) {
    snd_lib_error_set_handler(QuietAlsaErrors);
    if (pcm_ != nullptr) return true;
    if (snd_pcm_open(&pcm_, "default", SND_PCM_STREAM_PLAYBACK, 0) < 0) {
        pcm_ = nullptr;
        return false;
    }
    return true;
}

bool AlsaOutputDevice::createEvent() {
    return true;
}
void AlsaOutputDevice::waitEvent() {
    event_.wait();
}
void AlsaOutputDevice::signalEvent() {
    event_.signal();
}

bool AlsaOutputDevice::startPrimary(const OutputFormat& format) {
    if (pcm_ == nullptr || format.channels == 0 || (format.bits != 8 && format.bits != 16))
        return false;
    std::unique_lock<std::mutex> hold(mutex_);
    stopFeeding(hold);

    snd_pcm_hw_params_t* params;
    snd_pcm_hw_params_alloca(&params);
    unsigned int rate = format.rate;
    unsigned int bufferTime = RequestedBufferMicroseconds;
    unsigned int periodTime = RequestedPeriodMicroseconds;
    snd_pcm_uframes_t period = 0;
    if (snd_pcm_hw_params_any(pcm_, params) < 0 ||
        snd_pcm_hw_params_set_access(pcm_, params, SND_PCM_ACCESS_RW_INTERLEAVED) < 0 ||
        snd_pcm_hw_params_set_format(
            pcm_, params, format.bits == 16 ? SND_PCM_FORMAT_S16_LE : SND_PCM_FORMAT_U8) < 0 ||
        snd_pcm_hw_params_set_channels(pcm_, params, format.channels) < 0 ||
        snd_pcm_hw_params_set_rate_near(pcm_, params, &rate, nullptr) < 0) {
        return false;
    }
    // The rings are rendered at the requested rate: a device that plays another one (no resampling
    // plugin in front of a fixed-rate device) would play the music off speed and pitch. The start
    // fails instead.
    if (rate != format.rate) return false;
    // Buffer and period sizes are whatever the device settles on.
    snd_pcm_hw_params_set_buffer_time_near(pcm_, params, &bufferTime, nullptr);
    snd_pcm_hw_params_set_period_time_near(pcm_, params, &periodTime, nullptr);
    if (snd_pcm_hw_params(pcm_, params) < 0) return false;
    if (snd_pcm_hw_params_get_period_size(params, &period, nullptr) < 0 || period == 0)
        period = MaxWriteFrames;

    uint32_t sampleBytes = format.bits / 8;
    uint32_t frameBytes = sampleBytes * format.channels;
    if (block_ == nullptr || format.channels != format_.channels || format.bits != format_.bits) {
        uint8_t* block = static_cast<uint8_t*>(MemAlloc(MemKindArray, MaxWriteFrames * frameBytes));
        if (block == nullptr) return false;
        MemFree(block_);
        block_ = block;
        blockFrames_ = MaxWriteFrames;
    }
    if (snd_pcm_prepare(pcm_) < 0) return false;

    format_ = format;
    sampleBytes_ = sampleBytes;
    chunkFrames_ = period < blockFrames_ ? static_cast<uint32_t>(period) : blockFrames_;
    primaryRunning_ = true;
    if (!feederStarted_) feederStarted_ = pthread_create(&feeder_, nullptr, FeederMain, this) == 0;
    hold.unlock();
    changed_.notify_all();
    return feederStarted_;
}

void AlsaOutputDevice::stopPrimary() {
    std::unique_lock<std::mutex> hold(mutex_);
    stopFeeding(hold);
}

// Ends feeding: waits for a write in progress, then drops what ALSA still holds.
void AlsaOutputDevice::stopFeeding(std::unique_lock<std::mutex>& hold) {
    bool wasRunning = primaryRunning_;
    primaryRunning_ = false;
    changed_.wait(hold, [this] { return !writing_; });
    if (wasRunning && pcm_ != nullptr) snd_pcm_drop(pcm_);
}

bool AlsaOutputDevice::createBuffer(uint32_t index, const OutputFormat& format, uint32_t bytes) {
    std::lock_guard<std::mutex> hold(mutex_);
    Ring& ring = rings_[index];
    if (ring.data != nullptr || bytes == 0 || format.channels != 1 || format.bits != format_.bits)
        return false;
    ring.data = static_cast<uint8_t*>(MemAlloc(MemKindArray, bytes));
    if (ring.data == nullptr) return false;
    ring.bytes = bytes;
    ring.position = 0;
    ring.playing = false;
    if (index == OutputLeft) fresh_ = 0;
    ++generation_;
    return true;
}

bool AlsaOutputDevice::hasBuffer(uint32_t index) {
    std::lock_guard<std::mutex> hold(mutex_);
    return rings_[index].data != nullptr;
}

void AlsaOutputDevice::releaseBuffer(uint32_t index) {
    std::lock_guard<std::mutex> hold(mutex_);
    Ring& ring = rings_[index];
    if (ring.data == nullptr) return;
    MemFree(ring.data);
    ring = Ring{};
    if (index == OutputLeft) notifying_ = false;
    ++generation_;
}

// The rings are mixed at full volume, hard left and hard right, at the primary output's rate.
void AlsaOutputDevice::setVolume(uint32_t, int32_t) {}
void AlsaOutputDevice::setFrequency(uint32_t, uint32_t) {}
void AlsaOutputDevice::setPan(uint32_t, int32_t) {}

bool AlsaOutputDevice::setNotifications(uint32_t first, uint32_t second) {
    std::lock_guard<std::mutex> hold(mutex_);
    if (rings_[OutputLeft].data == nullptr) return false;
    notifications_[0] = first;
    notifications_[1] = second;
    notifying_ = true;
    return true;
}

void AlsaOutputDevice::play(uint32_t index) {
    {
        std::lock_guard<std::mutex> hold(mutex_);
        rings_[index].playing = rings_[index].data != nullptr;
    }
    changed_.notify_all();
}

void AlsaOutputDevice::setPlayPosition(uint32_t index, uint32_t offset) {
    std::lock_guard<std::mutex> hold(mutex_);
    Ring& ring = rings_[index];
    if (ring.data != nullptr && offset < ring.bytes && sampleBytes_ != 0)
        ring.position = offset - offset % sampleBytes_;
}

bool AlsaOutputDevice::getPlayPosition(uint32_t index, uint32_t* offset) {
    std::lock_guard<std::mutex> hold(mutex_);
    if (rings_[index].data == nullptr) return false;
    *offset = rings_[index].position;
    return true;
}

// While a range is locked the feeder does not read the rings, so the two never touch the same
// bytes at once (a pass that renders a whole buffer covers the part about to be written).
LockStatus AlsaOutputDevice::lock(uint32_t index, uint32_t offset, uint32_t bytes, bool entire,
                                  LockedRange* range) {
    std::lock_guard<std::mutex> hold(mutex_);
    Ring& ring = rings_[index];
    LockStatus status = LockRingRange(ring.data, ring.bytes, offset, bytes, entire, range);
    if (status == LockStatus::Locked) ++locked_;
    return status;
}

void AlsaOutputDevice::unlock(uint32_t index, const LockedRange& range) {
    {
        std::lock_guard<std::mutex> hold(mutex_);
        if (locked_ > 0) --locked_;
        // Both rings are written in step; the left one's ranges count for both.
        if (index == OutputLeft) {
            uint32_t written = fresh_ + range.firstBytes + range.secondBytes;
            fresh_ = written < rings_[OutputLeft].bytes ? written : rings_[OutputLeft].bytes;
        }
    }
    changed_.notify_all();
}

// The rings are the device's own memory and are never lost.
bool AlsaOutputDevice::restore(uint32_t index) {
    return hasBuffer(index);
}

// Both rings are written and played in step; the left one's count stands for both.
RingBacklog AlsaOutputDevice::backlog(uint32_t) {
    std::lock_guard<std::mutex> hold(mutex_);
    return fresh_ == 0 ? RingBacklog::Drained : RingBacklog::Pending;
}

uint32_t AlsaOutputDevice::delayFrames() {
    {
        std::lock_guard<std::mutex> hold(mutex_);
        if (!primaryRunning_) return 0;
    }
    // ALSA serialises this with the feeder's write on the same PCM.
    snd_pcm_sframes_t delay = 0;
    if (snd_pcm_delay(pcm_, &delay) < 0 || delay < 0) return 0;
    return static_cast<uint32_t>(delay);
}

void* AlsaOutputDevice::FeederMain(void* device) {
    static_cast<AlsaOutputDevice*>(device)->feed();
    return nullptr;
}

bool AlsaOutputDevice::readyToFeed() const {
    const Ring& left = rings_[OutputLeft];
    const Ring& right = rings_[OutputRight];
    return primaryRunning_ && locked_ == 0 && left.playing && right.playing &&
           left.bytes == right.bytes && fresh_ >= sampleBytes_;
}

void AlsaOutputDevice::feed() {
    std::unique_lock<std::mutex> hold(mutex_);
    for (;;) {
        changed_.wait(hold, [this] { return quit_ || readyToFeed(); });
        if (quit_) return;
        const Ring& left = rings_[OutputLeft];
        uint32_t ringFrames = left.bytes / sampleBytes_;
        uint32_t toEnd = (left.bytes - left.position) / sampleBytes_;
        // A quarter of the ring at most, so both notifications of a pass arrive in time.
        uint32_t frames = ringFrames / 4 > 0 ? ringFrames / 4 : 1;
        if (frames > chunkFrames_) frames = chunkFrames_;
        if (frames > toEnd) frames = toEnd;
        if (frames > fresh_ / sampleBytes_) frames = fresh_ / sampleBytes_;
        interleave(frames);
        fresh_ -= frames * sampleBytes_;
        uint32_t generation = generation_;
        writing_ = true;
        hold.unlock();
        bool written = writeBlock(frames);
        hold.lock();
        writing_ = false;
        changed_.notify_all();
        if (!written) {
            changed_.wait_for(hold, FailedWritePause, [this] { return quit_; });
            continue;
        }
        if (generation == generation_ && primaryRunning_) advance(frames * sampleBytes_);
    }
}

void AlsaOutputDevice::interleave(uint32_t frames) {
    const Ring& left = rings_[OutputLeft];
    const Ring& right = rings_[OutputRight];
    uint32_t leftAt = left.position;
    uint32_t rightAt = right.position;
    uint32_t channels = format_.channels;
    if (sampleBytes_ == 2) {
        auto* out = reinterpret_cast<int16_t*>(block_);
        for (uint32_t f = 0; f < frames; ++f) {
            int16_t l, r;
            std::memcpy(&l, left.data + leftAt, 2);
            std::memcpy(&r, right.data + rightAt, 2);
            leftAt = (leftAt + 2) % left.bytes;
            rightAt = (rightAt + 2) % right.bytes;
            if (channels == 1) {
                int32_t sum = l + r;
                *out++ = static_cast<int16_t>(sum > 32767 ? 32767 : sum < -32768 ? -32768 : sum);
                continue;
            }
            *out++ = l;
            *out++ = r;
            for (uint32_t c = 2; c < channels; ++c) *out++ = 0;
        }
    } else {
        uint8_t* out = block_;
        for (uint32_t f = 0; f < frames; ++f) {
            int32_t l = left.data[leftAt] - 0x80;
            int32_t r = right.data[rightAt] - 0x80;
            leftAt = (leftAt + 1) % left.bytes;
            rightAt = (rightAt + 1) % right.bytes;
            if (channels == 1) {
                int32_t sum = l + r;
                *out++ = static_cast<uint8_t>((sum > 127 ? 127 : sum < -128 ? -128 : sum) + 0x80);
                continue;
            }
            *out++ = static_cast<uint8_t>(l + 0x80);
            *out++ = static_cast<uint8_t>(r + 0x80);
            for (uint32_t c = 2; c < channels; ++c) *out++ = 0x80;
        }
    }
}

// Blocking writes until every frame is taken; an underrun or suspend is recovered silently.
bool AlsaOutputDevice::writeBlock(uint32_t frames) {
    const uint8_t* data = block_;
    uint32_t frameBytes = sampleBytes_ * format_.channels;
    while (frames > 0) {
        snd_pcm_sframes_t written = snd_pcm_writei(pcm_, data, frames);
        if (written == -EAGAIN) continue;
        if (written < 0) {
            if (snd_pcm_recover(pcm_, static_cast<int>(written), 1) < 0) return false;
            continue;
        }
        data += static_cast<uint32_t>(written) * frameBytes;
        frames -= static_cast<uint32_t>(written);
    }
    return true;
}

// Moves the play positions over what was just played. Besides the notification offsets, the
// event is signalled when nothing written is left to play: the positions stop there, and without
// it a late output thread that found them unmoved would never be woken again.
void AlsaOutputDevice::advance(uint32_t bytes) {
    Ring& left = rings_[OutputLeft];
    bool signal = false;
    if (notifying_) {
        for (uint32_t offset : notifications_)
            signal |= PlayPositionPasses(left.position, bytes, offset, left.bytes);
        signal |= fresh_ == 0;
    }
    for (Ring& ring : rings_) ring.position = (ring.position + bytes) % ring.bytes;
    if (signal) event_.signal();
}
