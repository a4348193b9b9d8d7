#include "frame/main_sequence.h"

#include "audio/directsound/output_device.h"
#include "frame/program_song.h"
#include "frame/song_playback.h"
#include "platform/os_console.h"
#include "platform/os_sleep.h"

// The sound system and the player live as long as the process; a set-up that fails takes down
// what it built before the frame shuts down.
void MainSequence() {
    OsConsoleHandle console = OsConsoleOpen();
    uint32_t bannerLength = 0;
    const char* banner = ProgramBanner(bannerLength);
    OsConsoleWrite(console, banner, bannerLength);

    uint32_t imageSize = 0;
    uint8_t* image = ProgramSongImage(imageSize);
    if (image == nullptr || !StartSongPlayback(CreatePlatformOutputDevice(), image, imageSize))
        return;
    // From here on all work happens on the output thread.
    for (;;) OsSleep(OsSleepForever);
}
