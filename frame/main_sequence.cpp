#include "frame/main_sequence.h"

#include "audio/directsound/direct_sound_system.h"
#include "data/embedded_song.h"
#include "frame/audio_chain.h"
#include "frame/banner.h"
#include "memory/object.h"
#include "platform/os_console.h"
#include "platform/os_sleep.h"
#include "player/create_module_player.h"
#include "player/module_player.h"

// Nothing created here is ever released: the sound system and the player live as long as the
// process, and when a step fails the process is about to end anyway.
void MainSequence() {
    OsConsoleHandle console = OsConsoleOpen();
    OsConsoleWrite(console, CreditsBanner, CreditsBannerLength);

    DirectSoundSystem* system = NewObject<DirectSoundSystem>();
    if (system == nullptr) return;
    if (!SetUpAudioChain(system)) return;
    if (!UnpackEmbeddedSong()) return;
    ModulePlayer* player = CreateModulePlayer(EmbeddedSongImage, static_cast<uint32_t>(EmbeddedSongSize));
    if (player == nullptr) return;
    player->play();
    // From here on all work happens on the output thread.
    for (;;) OsSleep(OsSleepForever);
}
