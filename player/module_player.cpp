#include "player/module_player.h"

#include "audio/current_sound_system.h"
#include "audio/sound_system.h"
#include "audio/voice.h"
#include "memory/mem_fill.h"
#include "memory/plain_field_run.h"
#include "memory/str_copy.h"
#include "player/sound_system_lock.h"
#include "player/tick_rate.h"

// The fields from the song clock (tempo) to the last one, in declaration order; the module fields
// before them are listed with ClearModuleFields. The constructor clears both runs in one go: a
// field added among them must be listed, and none may follow rowTickCount.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
constexpr FieldSpan ClockAndStateFields[] = {
    VX_FIELD_SPAN(ModulePlayer, tempo),
    VX_FIELD_SPAN(ModulePlayer, tick),
    VX_FIELD_SPAN(ModulePlayer, speed),
    VX_FIELD_SPAN(ModulePlayer, currentRow),
    VX_FIELD_SPAN(ModulePlayer, currentPattern),
    VX_FIELD_SPAN(ModulePlayer, currentOrder),
    VX_FIELD_SPAN(ModulePlayer, nextRow),
    VX_FIELD_SPAN(ModulePlayer, orderPos),
    VX_FIELD_SPAN(ModulePlayer, playing),
    VX_FIELD_SPAN(ModulePlayer, paused),
    VX_FIELD_SPAN(ModulePlayer, restartPending),
    VX_FIELD_SPAN(ModulePlayer, cellInstrument),
    VX_FIELD_SPAN(ModulePlayer, cellNote),
    VX_FIELD_SPAN(ModulePlayer, cellEffect1),
    VX_FIELD_SPAN(ModulePlayer, cellParam1),
    VX_FIELD_SPAN(ModulePlayer, cellVolume),
    VX_FIELD_SPAN(ModulePlayer, cellEffect2),
    VX_FIELD_SPAN(ModulePlayer, cellParam2),
    VX_FIELD_SPAN(ModulePlayer, cellHasVolume),
    VX_FIELD_SPAN(ModulePlayer, globalVolume),
    VX_FIELD_SPAN(ModulePlayer, masterVolume),
    VX_FIELD_SPAN(ModulePlayer, rowStart),
    VX_FIELD_SPAN(ModulePlayer, cellPtr),
    VX_FIELD_SPAN(ModulePlayer, nextRowPtr),
    VX_FIELD_SPAN(ModulePlayer, jumpThisRow),
    VX_FIELD_SPAN(ModulePlayer, rowRepeat),
    VX_FIELD_SPAN(ModulePlayer, rowRepeatRequest),
    VX_FIELD_SPAN(ModulePlayer, rowRepeatCount),
    VX_FIELD_SPAN(ModulePlayer, channels),
    VX_FIELD_SPAN(ModulePlayer, currentChannel),
    VX_FIELD_SPAN(ModulePlayer, loadFailure),
    VX_FIELD_SPAN(ModulePlayer, patternDataOwned),
    VX_FIELD_SPAN(ModulePlayer, rowTickCount),
    ClassEnd<ModulePlayer>(),
};
#pragma GCC diagnostic pop
static_assert(IsPlainFieldRun(ClockAndStateFields),
              "the player's fields from tempo to rowTickCount are listed in order and plain");

ModulePlayer::ModulePlayer() : ModulePlayer(CurrentSoundSystem()) {}

ModulePlayer::ModulePlayer(SoundSystem* system) : Music(system) {
    // Every field from the name to the last one is a plain value or pointer and starts cleared;
    // the song clock is set by ResetSong.
    MemFill(name, 0, static_cast<uint32_t>(reinterpret_cast<char*>(&rowTickCount + 1) - name));
    masterVolume = 255;
}

ModulePlayer::~ModulePlayer() {
    unload();
}

// Without a module, or without a sound system to tick it, there is nothing to play.
void ModulePlayer::play() {
    SoundSystemLock hold(soundSystem);
    if (playing == 1 || channels == nullptr || soundSystem == nullptr) return;
    ResetSong();
    rowTickCount = 0;
    soundSystem->addRateCallback(&tickTimer, TickRate(tempo), this, &ModulePlayer::PlayerTick);
    playing = 1;
}

// The clock stops before the voices, so no tick runs on paused voices.
void ModulePlayer::pause() {
    SoundSystemLock hold(soundSystem);
    if (paused == 1 || playing == 0) return;
    soundSystem->pauseRateCallback(&tickTimer);
    for (uint32_t i = 0; i < channelCount; ++i)
        if (Voice* voice = channels[i].voice) voice->owner->pauseVoice(voice);
    paused = 1;
}

// The voices wake before the clock.
void ModulePlayer::resume() {
    SoundSystemLock hold(soundSystem);
    if (paused == 0 || playing == 0) return;
    for (uint32_t i = 0; i < channelCount; ++i)
        if (Voice* voice = channels[i].voice) voice->owner->resumeVoice(voice);
    soundSystem->resumeRateCallback(&tickTimer);
    paused = 0;
}

void ModulePlayer::stop() {
    SoundSystemLock hold(soundSystem);
    if (playing == 0) return;
    soundSystem->removeRateCallback(&tickTimer);
    ResetSong();
    playing = 0;
    paused = 0;
}

void ModulePlayer::setVolume(uint8_t volume) {
    SoundSystemLock hold(soundSystem);
    musicVolume = volume;
    masterVolume = volume;
    if (channels != nullptr) RefreshAllVolumes();
}

void ModulePlayer::getName(char* buffer, uint32_t maxChars) {
    StrCopyN(buffer, name, maxChars);
}
