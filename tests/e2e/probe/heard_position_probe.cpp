// heard_position_probe SONG SECONDS: plays a song live through the library and prints, every 20 ms,
// the wall-clock time in nanoseconds since the epoch and the frame heard then; last "end" and the
// time at which it stops the song.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "api/glassgarden.h"
#include "tools/common/file_bytes.h"

namespace {

long long NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: heard_position_probe SONG SECONDS\n");
        return 2;
    }
    std::vector<uint8_t> bytes;
    char error[256];
    vx_song* song = nullptr;
    if (!ReadFileBytes(argv[1], bytes) ||
        (song = vx_song_load(bytes.data(), bytes.size(), error, sizeof error)) == nullptr ||
        vx_song_play(song, error, sizeof error) != 0) {
        std::fprintf(stderr, "heard_position_probe: cannot play %s\n", argv[1]);
        vx_song_free(song);
        return 1;
    }
    const auto end = std::chrono::steady_clock::now() +
                     std::chrono::milliseconds(static_cast<long>(std::atof(argv[2]) * 1000));
    while (std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        vx_position at;
        vx_song_position(song, &at);
        std::printf("%lld %llu\n", NowNs(), static_cast<unsigned long long>(at.frame));
    }
    std::printf("end %lld\n", NowNs());
    vx_song_free(song);
    return 0;
}
