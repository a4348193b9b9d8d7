#include "frame/main_sequence.h"

#include "audio/directsound/output_device.h"
#include "data/embedded_song.h"
#include "frame/banner.h"
#include "frame/song_playback.h"
#include "platform/os_console.h"
#include "platform/os_sleep.h"

// The sound system and the player live as long as the process; a set-up that fails takes down
// what it built before the frame shuts down.
void MainSequence() {
    OsConsoleHandle console = OsConsoleOpen();
    OsConsoleWrite(console, CreditsBanner, CreditsBannerLength);

    if (!UnpackEmbeddedSong()) return;
    if (!StartSongPlayback(CreatePlatformOutputDevice(), EmbeddedSongImage,
                           static_cast<uint32_t>(EmbeddedSongSize)))
        return;
    // From here on all work happens on the output thread.
    for (;;) OsSleep(OsSleepForever);
}
