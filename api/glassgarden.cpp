// The C entry points. Every C++ exception stops here: an operation that fails reports it in its
// result and its error text.
#include "api/glassgarden.h"

#include <cstring>
#include <exception>
#include <string>

#include "api/error_text.h"
#include "api/song_chain.h"
#include "api/song_source.h"
#include "audio/audio_chain.h"
#include "memory/allocator.h"
#include "memory/str_copy.h"
#include "player/module_player.h"
#include "tools/common/offline_render.h"

namespace {

constexpr uint32_t TitleChars = 80;
// One pass of a song that never returns to its start is cut off here.
constexpr uint64_t PassLimitFrames = uint64_t{AudioChainRate} * 60 * 10;

}  // namespace

struct vx_song {
    uint8_t* image = nullptr;  // the VXmu image, kept to start the song anew
    uint32_t size = 0;
    const char* format = "";
    char title[TitleChars + 1] = {};
    uint32_t orderCount = 0;
    bool lengthKnown = false;
    bool lengthEnds = false;     // one pass returns to the start within PassLimitFrames
    uint32_t lengthFrames = 0;   // frames of one pass (64-bit fields would need 8-byte blocks)
    uint32_t passes = 0;         // passes after which the music ends; 0 for ever
    SongChain* chain = nullptr;  // the song as it plays: rendered or live

    ~vx_song() {
        if (chain != nullptr) chain->destroy();
        MemFree(image);
    }
    // Replaces the chain by one that plays from the start, offline or live.
    bool restart(bool live, char* error, size_t errorSize) {
        if (chain != nullptr) chain->destroy();
        chain = SongChain::Create(image, size, live, error, errorSize);
        if (chain != nullptr) chain->setPasses(passes);
        return chain != nullptr;
    }
};

extern "C" {

vx_song* vx_song_load(const void* data, size_t size, char* error, size_t error_size) {
    vx_song* song = nullptr;
    try {
        if (data == nullptr && size > 0) {
            CopyErrorText(error, error_size, "no data");
            return nullptr;
        }
        if (size > UINT32_MAX) {
            CopyErrorText(error, error_size, "too large");
            return nullptr;
        }
        SongSource source;
        std::string reason;
        if (!ReadSongSource(static_cast<const uint8_t*>(data), size, source, reason)) {
            CopyErrorText(error, error_size, reason.c_str());
            return nullptr;
        }
        song = NewObject<vx_song>();
        if (song != nullptr)
            song->image = static_cast<uint8_t*>(
                MemAlloc(MemKindArray, static_cast<uint32_t>(source.image.size())));
        if (song == nullptr || song->image == nullptr) {
            CopyErrorText(error, error_size, "out of memory");
            DestroyObject(song, DestroyAndFree);
            return nullptr;
        }
        song->size = static_cast<uint32_t>(source.image.size());
        std::memcpy(song->image, source.image.data(), song->size);
        song->format = source.format;
        StrCopyN(song->title, source.title.c_str(), TitleChars);
        if (!song->restart(false, error, error_size)) {
            DestroyObject(song, DestroyAndFree);
            return nullptr;
        }
        song->orderCount = song->chain->orderCount();
        return song;
    } catch (const std::exception& e) {
        CopyErrorText(error, error_size, e.what());
    } catch (...) {
        CopyErrorText(error, error_size, "unexpected failure");
    }
    DestroyObject(song, DestroyAndFree);
    return nullptr;
}

void vx_song_free(vx_song* song) {
    DestroyObject(song, DestroyAndFree);
}

const char* vx_song_title(const vx_song* song) {
    return song->title;
}

const char* vx_song_format(const vx_song* song) {
    return song->format;
}

int vx_song_order_count(const vx_song* song) {
    return static_cast<int>(song->orderCount);
}

double vx_song_length(vx_song* song) {
    try {
        if (!song->lengthKnown) {
            OfflineRenderer renderer;
            renderer.setSink([](const int16_t*, const int16_t*, uint32_t) {});
            std::string error;
            if (!renderer.start(std::vector<uint8_t>(song->image, song->image + song->size), {},
                                error))
                return -1;
            song->lengthEnds = renderer.renderPass(PassLimitFrames);
            song->lengthFrames = static_cast<uint32_t>(renderer.frames());
            song->lengthKnown = true;
        }
    } catch (...) {
        return -1;
    }
    return song->lengthEnds ? static_cast<double>(song->lengthFrames) / AudioChainRate : -1.0;
}

size_t vx_song_render(vx_song* song, int16_t* buffer, size_t frames) {
    if (song->chain == nullptr || song->chain->live()) return 0;
    song->chain->render(buffer, frames);
    return frames;
}

size_t vx_song_render_float(vx_song* song, float* buffer, size_t frames) {
    if (song->chain == nullptr || song->chain->live()) return 0;
    song->chain->render(nullptr, frames, buffer);
    return frames;
}

int vx_song_play(vx_song* song, char* error, size_t error_size) {
    try {
        if (song->restart(true, error, error_size)) return 0;
        // The song stays usable for rendering.
        song->restart(false, nullptr, 0);
    } catch (...) {
        CopyErrorText(error, error_size, "unexpected failure");
    }
    return -1;
}

void vx_song_pause(vx_song* song) {
    if (song->chain != nullptr) song->chain->setPaused(true);
}

void vx_song_resume(vx_song* song) {
    if (song->chain != nullptr) song->chain->setPaused(false);
}

int vx_song_is_paused(const vx_song* song) {
    return song->chain != nullptr && song->chain->paused() ? 1 : 0;
}

void vx_song_stop(vx_song* song) {
    if (song->chain == nullptr || !song->chain->live()) return;
    try {
        song->restart(false, nullptr, 0);
    } catch (...) {
        // The song was loaded before, so only memory can run out: it then renders nothing.
    }
}

void vx_song_set_volume(vx_song* song, int volume) {
    if (song->chain == nullptr) return;
    song->chain->setVolume(static_cast<uint8_t>(volume < 0 ? 0 : volume > 255 ? 255 : volume));
}

int vx_song_set_passes(vx_song* song, int passes) {
    if (passes < 0) return -1;
    song->passes = static_cast<uint32_t>(passes);
    if (song->chain != nullptr) song->chain->setPasses(song->passes);
    return 0;
}

int vx_song_set_order(vx_song* song, int order) {
    if (song->chain == nullptr || order < 0) return -1;
    return song->chain->setOrder(static_cast<uint32_t>(order)) ? 0 : -1;
}

void vx_song_position(vx_song* song, vx_position* position) {
    *position = vx_position{};
    if (song->chain != nullptr) song->chain->position(position);
}

}  // extern "C"
