// libFuzzer target: arbitrary bytes that load as a module are played through the program's sound
// chain (ConvertingSoundSystem, voice pool, command queue, rate callbacks, FloatMixer into two
// 16-bit outputs) for a few thousand player ticks, with a pause, a resume, a volume change and a
// stop and replay on the way. The pitch mode, the effect commands and everything else the song
// does come from the module itself. After every tick the song position must name a row of the
// pattern being played; sanitizers report everything else.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "audio/converting_sound_system.h"
#include "audio/float_mixer.h"
#include "memory/object.h"
#include "player/module_check.h"
#include "player/module_format.h"
#include "player/module_player.h"

namespace {

// A low output rate keeps each tick short, so that an input plays thousands of ticks quickly.
constexpr uint32_t OutputRate = 8000;
constexpr uint16_t Voices = 8;
constexpr uint32_t Ticks = 3000;
// Slow tempos end the playback earlier: at most this many frames (tempo 125 plays 3000 ticks).
constexpr uint32_t MaxFrames = 500000;
constexpr uint32_t MaxRequestFrames = 1024;
// Byte 45 of the header is padding the loader never reads: it picks the interpolation mode and
// the volume the player is given halfway.
constexpr size_t SettingsByte = 45;
constexpr uint32_t InterpolationModes = 3;

void Require(bool condition) {
    if (!condition) std::abort();
}

// The row pointer, the row counter and the order position name the same row of one pattern.
void CheckPosition(const ModulePlayer& player) {
    const PatternCell* start = player.PatternStartOfOrder(player.orderPos);
    Require(start != nullptr);
    const uint32_t pattern = player.orderList[player.orderPos];
    Require(player.nextRow < player.patternRows[pattern]);
    Require(player.cellPtr == start + uint32_t{player.nextRow} * player.channelCount);
}

// Frames that take the player's callback through its next firing, or 0 when it has none (the
// sound system refused its tempo).
uint32_t FramesUntilTick(const ConvertingSoundSystem& sound, const ModulePlayer& player) {
    for (uint32_t i = 0; i < sound.rateCallbacks.count; ++i) {
        const RateCallback& callback = sound.rateCallbacks[i];
        if (callback.key == &player.tickTimer && callback.state != RateCallbackRemoved &&
            callback.paused == 0)
            return callback.countdown + 1;  // at least one firing
    }
    return 0;
}

class Playback {
public:
    Playback() : left_(MaxRequestFrames), right_(MaxRequestFrames) {}

    // Renders requests of at most MaxRequestFrames until `ticks` ticks have fired; false when the
    // player's clock stands still or the frame budget is spent.
    bool play(ConvertingSoundSystem& sound, ModulePlayer& player, uint32_t ticks) {
        for (uint32_t t = 0; t < ticks; ++t) {
            uint32_t frames = FramesUntilTick(sound, player);
            if (frames == 0 || rendered_ >= MaxFrames || frames > MaxFrames - rendered_)
                return false;
            while (frames > 0) {
                const uint32_t n = frames < MaxRequestFrames ? frames : MaxRequestFrames;
                render(sound, n);
                frames -= n;
            }
            CheckPosition(player);
        }
        return true;
    }

    void render(ConvertingSoundSystem& sound, uint32_t frames) {
        uint8_t* outputs[2] = {reinterpret_cast<uint8_t*>(left_.data()),
                               reinterpret_cast<uint8_t*>(right_.data())};
        sound.lock.Lock(true);
        sound.render(outputs, frames);
        sound.lock.Unlock();
        rendered_ += frames;
    }

private:
    uint32_t rendered_ = 0;
    std::vector<int16_t> left_;
    std::vector<int16_t> right_;
};

void Play(uint8_t* image, size_t size) {
    ConvertingSoundSystem* sound = NewObject<ConvertingSoundSystem>();
    Require(sound != nullptr);
    Require(sound->open(16, OutputRate, 2, 0) && sound->setVoiceCount(Voices));
    FloatMixer* mixer = NewObject<FloatMixer>();
    Require(mixer != nullptr && sound->setMixer(mixer));
    mixer->setInterpolation(image[SettingsByte] % InterpolationModes);
    mixer->setAmplification(1);

    ModulePlayer* player = NewObject<ModulePlayer>();
    Require(player != nullptr && player->soundSystem == sound);
    Require(player->load(image, static_cast<uint32_t>(size)));
    player->play();
    Playback playback;
    if (playback.play(*sound, *player, Ticks / 2)) {
        player->pause();
        playback.render(*sound, MaxRequestFrames);
        player->resume();
        player->setVolume(image[SettingsByte]);
        playback.play(*sound, *player, Ticks / 2);
    }
    // A stopped player starts again from the top.
    player->stop();
    player->play();
    CheckPosition(*player);
    playback.play(*sound, *player, 1);
    player->destroy(DestroyAndFree);
    sound->destroy(DestroyAndFree);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The image is writable and 4-byte aligned, as the program's embedded block is.
    std::vector<uint32_t> words((size + 3) / 4);
    if (size != 0) std::memcpy(words.data(), data, size);
    uint8_t* image = reinterpret_cast<uint8_t*>(words.data());
    if (CheckModuleImage(image, size, nullptr, nullptr)) Play(image, size);
    return 0;
}
