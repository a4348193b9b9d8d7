/*
 * Hands out the banner and song image linked into the program, setting each length through its
 * reference.
 */
#include "data/embedded_song.h"
#include "frame/banner.h"
#include "frame/program_song.h"

const char* ProgramBanner(uint32_t& length) {
    length = CreditsBannerLength;
    return CreditsBanner;
}

uint8_t* ProgramSongImage(uint32_t& size) {
    size = static_cast<uint32_t>(EmbeddedSongSize);
    return EmbeddedSongImage;
}
