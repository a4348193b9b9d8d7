/*
 * Implements the output device on DirectSound 8. create opens the default playback device at
 * priority level with a primary buffer, startPrimary sets that buffer's format and loops it, and
 * createBuffer adds the two secondary rings. Each ring method forwards to the matching buffer call
 * and does nothing, or reports failure, when that ring is absent. The notification event is an
 * auto-reset Win32 event that setNotifications attaches to two offsets of the left ring and that
 * waitEvent blocks on.
 */
#include "audio/directsound/win32/direct_sound_device.h"

#include <windows.h>
#include <mmsystem.h>
#include <dsound.h>

#include "memory/mem_fill.h"
#include "memory/object.h"

namespace {

// Secondary buffers: software mixing; frequency, pan, volume and position notifications under
// control; heard whatever window has the focus; exact play cursor.
constexpr DWORD SecondaryBufferFlags =
    DSBCAPS_LOCSOFTWARE | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME |
    DSBCAPS_CTRLPOSITIONNOTIFY | DSBCAPS_GLOBALFOCUS | DSBCAPS_GETCURRENTPOSITION2;
// Pins the flag set to a fixed value, so any change to it is noticed at build time.
static_assert(SecondaryBufferFlags == 0x181E8, "the secondary buffer capabilities");
// Play positions and locked byte counts are written by DirectSound straight into our fields.
static_assert(sizeof(DWORD) == sizeof(uint32_t), "a DWORD is a uint32_t");

// Block align is bytes per frame and the average rate follows from it: 16 bits, 2 channels at
// 44100 give a block align of 4 and 176400 bytes a second.
void DescribeFormat(WAVEFORMATEX* wave, const OutputFormat& format) {
    MemFill(wave, 0, sizeof(*wave));
    wave->wFormatTag = WAVE_FORMAT_PCM;
    wave->nChannels = format.channels;
    wave->nSamplesPerSec = format.rate;
    wave->wBitsPerSample = format.bits;
    wave->nBlockAlign = static_cast<WORD>(format.bits * format.channels / 8);
    wave->nAvgBytesPerSec = wave->nBlockAlign * format.rate;
    wave->cbSize = 0;
}

}  // namespace

OutputDevice* CreatePlatformOutputDevice() {
    return NewObject<DirectSoundDevice>();
}

DirectSoundDevice::DirectSoundDevice() = default;

// Rings go first, then the primary buffer and the device, then the event; each step is skipped for
// a part never made, so a device whose create failed can still be destroyed.
DirectSoundDevice::~DirectSoundDevice() {
    for (uint32_t i = 0; i < OutputBufferCount; ++i) releaseBuffer(i);
    if (primary_ != nullptr) {
        primary_->Stop();
        primary_->Release();
    }
    if (device_ != nullptr) device_->Release();
    if (event_ != nullptr) CloseHandle(event_);
}

bool DirectSoundDevice::create(void* window) {
    // device_ is reset to null on failure so the destructor does not release it.
    if (FAILED(DirectSoundCreate8(&DSDEVID_DefaultPlayback, &device_, nullptr))) {
        device_ = nullptr;
        return false;
    }
    if (FAILED(device_->SetCooperativeLevel(static_cast<HWND>(window), DSSCL_PRIORITY)))
        return false;
    DSBUFFERDESC description;
    MemFill(&description, 0, sizeof(description));
    description.dwSize = sizeof(description);
    description.dwFlags = DSBCAPS_PRIMARYBUFFER;
    // The zeroing leaves the buffer size and format empty, as a primary buffer description needs.
    if (FAILED(device_->CreateSoundBuffer(&description, &primary_, nullptr))) {
        primary_ = nullptr;
        return false;
    }
    return true;
}

bool DirectSoundDevice::createEvent() {
    // Auto-reset and not signalled at first: one wait consumes one SetEvent, and two notifications
    // before a wait give a single wake-up.
    event_ = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    return event_ != nullptr;
}

void DirectSoundDevice::waitEvent() {
    // No timeout: the sound system's destructor wakes the thread with signalEvent.
    WaitForSingleObject(event_, INFINITE);
}
void DirectSoundDevice::signalEvent() {
    SetEvent(event_);
}

// Fails without a primary buffer; the format is set before the buffer plays looping, and either
// failure returns false.
bool DirectSoundDevice::startPrimary(const OutputFormat& format) {
    if (primary_ == nullptr) return false;
    WAVEFORMATEX wave;
    DescribeFormat(&wave, format);
    if (FAILED(primary_->SetFormat(&wave))) return false;
    return !FAILED(primary_->Play(0, 0, DSBPLAY_LOOPING));
}

void DirectSoundDevice::stopPrimary() {
    if (primary_ != nullptr) primary_->Stop();
}

bool DirectSoundDevice::createBuffer(uint32_t index, const OutputFormat& format, uint32_t bytes) {
    // An existing ring is refused rather than overwritten; StopBuffers releases both before open
    // creates new ones.
    if (device_ == nullptr || buffers_[index] != nullptr) return false;
    WAVEFORMATEX wave;
    DescribeFormat(&wave, format);
    DSBUFFERDESC description;
    MemFill(&description, 0, sizeof(description));
    description.dwSize = sizeof(description);
    description.dwFlags = SecondaryBufferFlags;
    description.dwBufferBytes = bytes;
    description.lpwfxFormat = &wave;  // the 3D algorithm stays the null GUID from the zeroing
    // The slot goes back to null so that every other method treats the ring as absent.
    if (FAILED(device_->CreateSoundBuffer(&description, &buffers_[index], nullptr))) {
        buffers_[index] = nullptr;
        return false;
    }
    return true;
}

bool DirectSoundDevice::hasBuffer(uint32_t index) {
    return buffers_[index] != nullptr;
}

// A second call finds null and does nothing, which the destructor meets after StopBuffers has
// already released the rings.
void DirectSoundDevice::releaseBuffer(uint32_t index) {
    IDirectSoundBuffer* buffer = buffers_[index];
    if (buffer == nullptr) return;
    buffer->Stop();
    buffer->Release();
    buffers_[index] = nullptr;
}

void DirectSoundDevice::setVolume(uint32_t index, int32_t volume) {
    if (buffers_[index] != nullptr) buffers_[index]->SetVolume(volume);
}

void DirectSoundDevice::setFrequency(uint32_t index, uint32_t rate) {
    if (buffers_[index] != nullptr) buffers_[index]->SetFrequency(rate);
}

void DirectSoundDevice::setPan(uint32_t index, int32_t pan) {
    if (buffers_[index] != nullptr) buffers_[index]->SetPan(pan);
}

// The notify interface is reached through the buffer's DirectSound 8 interface.
bool DirectSoundDevice::setNotifications(uint32_t first, uint32_t second) {
    // Only the left ring carries notifications; the right one plays in step with it.
    IDirectSoundBuffer* left = buffers_[OutputLeft];
    if (left == nullptr) return false;
    IDirectSoundBuffer8* left8 = nullptr;
    if (FAILED(left->QueryInterface(IID_IDirectSoundBuffer8, reinterpret_cast<void**>(&left8))))
        return false;
    IDirectSoundNotify* notify = nullptr;
    if (FAILED(left8->QueryInterface(IID_IDirectSoundNotify, reinterpret_cast<void**>(&notify)))) {
        left8->Release();
        return false;
    }
    // Offsets are bytes into the left ring: createBuffers passes half the ring and its last frame,
    // so a 4410-byte ring of 16-bit samples signals at 2205 and 4408.
    DSBPOSITIONNOTIFY positions[2];
    positions[0].dwOffset = first;
    positions[0].hEventNotify = event_;
    positions[1].dwOffset = second;
    positions[1].hEventNotify = event_;
    bool set = !FAILED(notify->SetNotificationPositions(2, positions));
    notify->Release();
    left8->Release();
    return set;
}

void DirectSoundDevice::play(uint32_t index) {
    // Looping makes the ring start again from offset 0 after its end.
    if (buffers_[index] != nullptr) buffers_[index]->Play(0, 0, DSBPLAY_LOOPING);
}

void DirectSoundDevice::setPlayPosition(uint32_t index, uint32_t offset) {
    if (buffers_[index] != nullptr) buffers_[index]->SetCurrentPosition(offset);
}

bool DirectSoundDevice::getPlayPosition(uint32_t index, uint32_t* offset) {
    // The write cursor is not asked for; the play cursor goes straight into the caller's uint32_t.
    return buffers_[index] != nullptr &&
           !FAILED(buffers_[index]->GetCurrentPosition(reinterpret_cast<DWORD*>(offset), nullptr));
}

LockStatus DirectSoundDevice::lock(uint32_t index, uint32_t offset, uint32_t bytes, bool entire,
                                   LockedRange* range) {
    *range = LockedRange{};
    IDirectSoundBuffer* buffer = buffers_[index];
    if (buffer == nullptr) return LockStatus::Failed;
    // DirectSound writes the two parts straight into the range.
    HRESULT hr = buffer->Lock(
        offset, bytes, reinterpret_cast<void**>(&range->first),
        reinterpret_cast<DWORD*>(&range->firstBytes), reinterpret_cast<void**>(&range->second),
        reinterpret_cast<DWORD*>(&range->secondBytes), entire ? DSBLOCK_ENTIREBUFFER : 0);
    // A lost buffer is reported on its own so that Refill can restore it and lock once more.
    if (hr == DSERR_BUFFERLOST) return LockStatus::Lost;
    if (FAILED(hr)) return LockStatus::Failed;
    return LockStatus::Locked;
}

// Hands back the pointers and counts that lock returned.
void DirectSoundDevice::unlock(uint32_t index, const LockedRange& range) {
    if (buffers_[index] != nullptr) {
        buffers_[index]->Unlock(range.first, range.firstBytes, range.second, range.secondBytes);
    }
}

// A missing ring counts as failure; Refill ignores the result and learns it from its second lock.
bool DirectSoundDevice::restore(uint32_t index) {
    return buffers_[index] != nullptr && !FAILED(buffers_[index]->Restore());
}
