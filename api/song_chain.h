#pragma once
// One song being played: its own copy of the module image, a sound system set up as the program's
// (offline, or live on the platform's output through the output stage) and a player on it, with
// the position of every tick logged against the output frame where it fired.
#include <cstddef>
#include <cstdint>

#include "api/tapped_sound_system.h"
#include "audio/directsound/direct_sound_system.h"

class ModulePlayer;
class PausableOutputDevice;
struct vx_position;

// Frames of one render request.
constexpr uint32_t ChainRenderFrames = 4096;

class SongChain {
public:
    // Plays image from its start: rendered on request (live false) or on the platform's output.
    // Null with the reason in error (errorSize bytes) when the module is rejected, the output
    // cannot be opened or memory runs out.
    SongChain() = default;
    static SongChain* Create(const uint8_t* image, uint32_t size, bool live, char* error,
                             size_t errorSize);
    ~SongChain();
    void destroy() { DestroyObject(this, DestroyAndFree); }

    bool live() const { return liveSound_ != nullptr; }
    uint32_t orderCount() const;
    // Renders frames frames, interleaved stereo, into out (offline only); with floats, the mix
    // before conversion goes there as well.
    void render(int16_t* out, size_t frames, float* floats = nullptr);
    void setPaused(bool paused);
    bool paused() const;
    void setVolume(uint8_t volume);
    // The music ends when the song returns to its start for the passes-th time; 0: never.
    void setPasses(uint32_t passes);
    // Goes on at the first row of order position order (the next tick is a row tick).
    bool setOrder(uint32_t order);
    // The position heard now (live) or at the end of what was rendered.
    void position(vx_position* out);

    SongChain(const SongChain&) = delete;
    SongChain& operator=(const SongChain&) = delete;

private:
    bool start(const uint8_t* image, uint32_t size, bool live, const char** error);
    // Puts the logging tick in place of the player's own rate callback.
    void hookTick();
    static bool Tick(void* key, void* user, uint32_t tickIndex);
    PausableOutputDevice* pausable() const;

    uint8_t* image_ = nullptr;  // the chain's own copy: the player keeps pointers into it
    ConvertingSoundSystem* sound_ = nullptr;
    TappedSoundSystem<DirectSoundSystem>* liveSound_ = nullptr;  // sound_ when live
    OutputTap* tap_ = nullptr;
    ModulePlayer* player_ = nullptr;
    int16_t* left_ = nullptr;  // one render request of each channel (offline)
    int16_t* right_ = nullptr;
    uint32_t pass_ = 0;         // times the song returned to its start
    uint32_t passes_ = 0;       // the pass count that ends the music; 0 for none
    bool seekPending_ = false;  // the next row tick was chosen, not reached by playing
};
