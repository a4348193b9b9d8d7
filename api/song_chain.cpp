/*
 * Builds one song's playback chain. It copies the image, sets up an offline or live sound system
 * with a tap, loads a ModulePlayer on it and puts Tick in place of the player's rate callback.
 * Tick counts returns to the start, ends the music once passes_ is reached and logs every tick
 * against the tap's mixed frame count. Create is the entry point that turns failures into error
 * text. render drives the offline mixer in chunks, and position maps a frame to the logged tick.
 * setPasses and setOrder change state that Tick reads while holding the sound system's lock.
 */
#include "api/song_chain.h"

#include <cstring>
#include <string>

#include "api/error_text.h"
#include "api/glassgarden.h"
#include "api/pausable_output_device.h"
#include "audio/audio_chain.h"
#include "memory/allocator.h"
#include "player/module_format.h"
#include "player/module_player.h"
#include "player/sound_system_lock.h"
#include "tools/common/offline_render.h"
#include "tools/common/song_wrap.h"

namespace {

// Eight voices, or the module's channel count when that is larger: as the vxrender tool plays it.
uint16_t VoicesFor(const uint8_t* image, uint32_t size) {
    // An image too short for a header gets the default voice count.
    if (size < ModuleHeaderSize) return AudioChainVoices;
    ModuleHeader header;
    std::memcpy(&header, image, sizeof(header));
    uint32_t channels = header.channelCount;
    // Example: a 12-channel module gets 12 voices; a 4-channel one gets AudioChainVoices.
    return channels > AudioChainVoices && channels <= 65535 ? static_cast<uint16_t>(channels)
                                                            : AudioChainVoices;
}

}  // namespace

SongChain* SongChain::Create(const uint8_t* image, uint32_t size, bool live, char* error,
                             size_t errorSize) {
    SongChain* chain = NewObject<SongChain>();
    if (chain == nullptr) {
        CopyErrorText(error, errorSize, "out of memory");
        return nullptr;
    }
    const char* reason = nullptr;
    std::string loadFailure;
    if (!chain->start(image, size, live, &reason)) {
        // start leaves reason null only when the player's load fails, so the player's own failure
        // text is fetched. loadFailure must outlive CopyErrorText, since reason points into it.
        if (reason == nullptr && chain->player_ != nullptr) {
            loadFailure = LoadFailureText(*chain->player_);
            reason = loadFailure.c_str();
        }
        CopyErrorText(error, errorSize, reason);
        // The destructor frees whatever start had allocated before it failed, checking each member
        // for null.
        chain->destroy();
        return nullptr;
    }
    return chain;
}

bool SongChain::start(const uint8_t* image, uint32_t size, bool live, const char** error) {
    image_ = static_cast<uint8_t*>(MemAlloc(MemKindArray, size == 0 ? 4 : size));
    if (image_ == nullptr) {
        *error = "out of memory";
        return false;
    }
    std::memcpy(image_, image, size);
    if (live) {
        // The device passed in may be null when there is no platform output. The wrapper accepts
        // that, and SetUpAudioChain then fails with "no audio device".
        auto* device = NewObject<PausableOutputDevice>(CreatePlatformOutputDevice());
        liveSound_ = NewObject<TappedSoundSystem<DirectSoundSystem>>(device);
        sound_ = liveSound_;
        if (liveSound_ != nullptr)
            tap_ = &liveSound_->tap;
        else if (device != nullptr)
            device->destroy(DestroyAndFree);  // the sound system would have owned it
    } else {
        auto* offline = NewObject<TappedSoundSystem<ConvertingSoundSystem>>();
        sound_ = offline;
        if (offline != nullptr) tap_ = &offline->tap;
        // Each buffer holds one channel of 16-bit samples for one request: 4096 frames take 8192
        // bytes.
        left_ = static_cast<int16_t*>(MemAlloc(MemKindArray, ChainRenderFrames * 2));
        right_ = static_cast<int16_t*>(MemAlloc(MemKindArray, ChainRenderFrames * 2));
        // sound_ is already set on this path, so the destructor still frees it.
        if (left_ == nullptr || right_ == nullptr) {
            *error = "out of memory";
            return false;
        }
    }
    if (sound_ == nullptr) {
        *error = "out of memory";
        return false;
    }
    // The output stage renders nothing before the song plays: its first pass starts at frame 0.
    RecursiveLock* held = live ? &liveSound_->bufferLock : nullptr;
    // Held through setup, play and hookTick, so no output pass runs before Tick replaces the
    // player's callback.
    if (held != nullptr) held->Lock();
    bool ok = false;
    if (!SetUpAudioChain(sound_, {VoicesFor(image, size), AudioChainInterpolation})) {
        *error = live ? "no audio device" : "cannot set up the sound system";
    } else if ((player_ = NewObject<ModulePlayer>(sound_)) == nullptr) {
        *error = "out of memory";
    } else if (player_->load(image_, size)) {
        player_->play();
        // The callback is found by its key, the player's tickTimer; with no matching entry nothing
        // changes.
        hookTick();
        ok = true;
    }
    if (held != nullptr) held->Unlock();
    return ok;
}

SongChain::~SongChain() {
    // The player is destroyed before the sound system it was built on, and the image goes last.
    if (player_ != nullptr) player_->destroy(DestroyAndFree);
    if (sound_ != nullptr) sound_->destroy(DestroyAndFree);
    MemFree(left_);
    MemFree(right_);
    MemFree(image_);
}

void SongChain::hookTick() {
    // The callback table is edited under the sound system's lock, which render also takes.
    SoundSystemLock hold(sound_);
    auto& callbacks = sound_->rateCallbacks;
    for (uint32_t i = 0; i < callbacks.count; ++i) {
        if (callbacks[i].key != &player_->tickTimer) continue;
        callbacks[i].function = &SongChain::Tick;
        callbacks[i].user = this;
    }
}

bool SongChain::Tick(void* key, void* user, uint32_t tickIndex) {
    SongChain& chain = *static_cast<SongChain*>(user);
    ModulePlayer& player = *chain.player_;
    bool ended = false;
    // True on a row's last tick, so the next tick starts a row. Example: at speed 6 this is tick
    // 5. A wrap reached by playing counts as a pass: with passes_ 2, the first wrap makes pass_ 1
    // and the second makes 2, which ends the music. A row chosen by setOrder is not counted.
    if (player.tick + 1u >= player.speed) {
        if (SongWrapsAtNextRow(player) && !chain.seekPending_) {
            ++chain.pass_;
            ended = chain.passes_ != 0 && chain.pass_ >= chain.passes_;
        }
        // Cleared at every row boundary, so a seek excuses only the row it chose.
        chain.seekPending_ = false;
    }
    bool keep = false;
    if (ended)
        // The last pass ends here: stopping the player from its tick stops the voices at this
        // very frame, and returning false lets the render loop take the callback out.
        player.stop();
    else
        keep = ModulePlayer::PlayerTick(key, &player, tickIndex);
    // Stopped, the player is at its start with its tick counter set to begin a row: tick 0.
    chain.tap_->log.record({chain.tap_->framesMixed, chain.pass_, player.currentOrder,
                            player.currentPattern, player.currentRow,
                            ended ? uint8_t{0} : player.tick, 0, 0});
    // false on the ending tick, which lets the render loop drop this callback.
    return keep;
}

uint32_t SongChain::orderCount() const {
    return player_->orderCount;
}

void SongChain::render(int16_t* out, size_t frames, float* floats) {
    // Floats are written only during this call; the tap's pointer is cleared again before return.
    tap_->floatOut = floats;
    while (frames > 0) {
        // Example: 10000 frames are rendered as 4096, 4096 and 1808.
        uint32_t n = frames < ChainRenderFrames ? static_cast<uint32_t>(frames) : ChainRenderFrames;
        uint8_t* outputs[2] = {reinterpret_cast<uint8_t*>(left_),
                               reinterpret_cast<uint8_t*>(right_)};
        // The lock keeps setPasses, setOrder and position from changing or reading player state
        // mid-chunk.
        sound_->lock.Lock();
        sound_->render(outputs, n);
        sound_->lock.Unlock();
        // With out null only the float mix is wanted, and the 16-bit copy is skipped.
        for (uint32_t i = 0; out != nullptr && i < n; ++i) {
            *out++ = left_[i];
            *out++ = right_[i];
        }
        frames -= n;
    }
    tap_->floatOut = nullptr;
}

PausableOutputDevice* SongChain::pausable() const {
    // start gave the live sound system a PausableOutputDevice, which this cast relies on; offline
    // there is none.
    return liveSound_ != nullptr ? static_cast<PausableOutputDevice*>(liveSound_->device) : nullptr;
}

void SongChain::setPaused(bool paused) {
    if (PausableOutputDevice* device = pausable()) device->setPaused(paused);
}

bool SongChain::paused() const {
    PausableOutputDevice* device = pausable();
    return device != nullptr && device->paused();
}

void SongChain::setVolume(uint8_t volume) {
    player_->setVolume(volume);
}

void SongChain::setPasses(uint32_t passes) {
    SoundSystemLock hold(sound_);
    passes_ = passes;
}

bool SongChain::setOrder(uint32_t order) {
    ModulePlayer& p = *player_;
    // Out-of-range orders are rejected before the lock, leaving the player untouched.
    if (order >= p.orderCount) return false;
    SoundSystemLock hold(sound_);
    // The row state is reset to the chosen order's first row, and jump or repeat requests from the
    // old row are dropped.
    p.orderPos = static_cast<uint8_t>(order);
    p.restartPending = 0;
    p.nextRow = 0;
    p.cellPtr = p.AdvanceOrder();
    p.nextRowPtr = p.cellPtr;
    p.jumpThisRow = 0;
    p.rowRepeat = 0;
    p.rowRepeatRequest = 0;
    p.rowRepeatCount = 0;
    // The rest of the current row is dropped: the next tick plays the chosen row.
    if (p.rowTickCount > 0) p.tick = static_cast<uint8_t>(p.speed - 1);
    // Keeps Tick from counting a jump to order 0 as a return to the start.
    seekPending_ = true;
    return true;
}

void SongChain::position(vx_position* out) {
    uint64_t frame;
    TickPosition at;
    if (liveSound_ != nullptr) {
        // The output stage's lock keeps a pass from running between the two reads.
        liveSound_->bufferLock.Lock();
        uint64_t pending = liveSound_->pendingFrames();
        // The frames mixed but still in the buffers and the device are not yet heard. Example:
        // 10000 mixed with 3000 pending gives frame 7000; more pending than mixed gives 0.
        frame = tap_->framesMixed > pending ? tap_->framesMixed - pending : 0;
        at = tap_->log.at(frame);
        liveSound_->bufferLock.Unlock();
    } else {
        sound_->lock.Lock();
        frame = tap_->framesMixed;
        at = tap_->log.at(frame);
        sound_->lock.Unlock();
    }
    out->order = at.order;
    out->pattern = at.pattern;
    out->row = at.row;
    out->tick = at.tick;
    out->pass = static_cast<int>(at.pass);
    out->frame = frame;
    out->seconds = static_cast<double>(frame) / AudioChainRate;
    // Peaks are scaled so that 32768 reads 1.0; 16384 reads 0.5.
    out->peak_left = at.peakLeft / 32768.0f;
    out->peak_right = at.peakRight / 32768.0f;
}
