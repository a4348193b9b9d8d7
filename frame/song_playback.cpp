/*
 * Wraps the device in a DirectSoundSystem, sets up the audio chain and starts a ModulePlayer,
 * destroying what it built when a step fails.
 */
#include "frame/song_playback.h"

#include "audio/audio_chain.h"
#include "audio/directsound/direct_sound_system.h"
#include "memory/object.h"
#include "player/create_module_player.h"
#include "player/module_player.h"

bool StartSongPlayback(OutputDevice* outputDevice, uint8_t* image, uint32_t imageSize) {
    DirectSoundSystem* system = NewObject<DirectSoundSystem>(outputDevice);
    if (system == nullptr) {
        if (outputDevice != nullptr) outputDevice->destroy(DestroyAndFree);
        return false;
    }
    ModulePlayer* player = nullptr;
    // A failed chain set-up leaves player null, so both failures share one teardown.
    if (SetUpAudioChain(system)) player = CreateModulePlayer(image, imageSize);
    if (player == nullptr) {
        // Ends the output thread before anything it touches goes away.
        system->destroy(DestroyAndFree);
        return false;
    }
    player->play();
    return true;
}
