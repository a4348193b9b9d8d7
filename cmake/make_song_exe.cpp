// Build helper (compiled for the build machine): makes the program exe as vxexe makes any song's
// exe, from the program stub, the song and the program's own banner, replacing the stub file; the
// build fails unless the exe gives the song back byte for byte.
//   make_song_exe STUB.exe SONG.vxm
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "frame/banner.h"
#include "tools/exe/song_exe.h"

namespace {

bool ReadFile(const char* path, std::vector<uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return in.good() || in.eof();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_song_exe STUB.exe SONG.vxm\n");
        return 2;
    }
    std::vector<uint8_t> stub, song, exe, back;
    std::string error, banner;
    if (!ReadFile(argv[1], stub) || !ReadFile(argv[2], song)) {
        std::fprintf(stderr, "make_song_exe: cannot read %s or %s\n", argv[1], argv[2]);
        return 1;
    }
    if (!MakeSongExe(stub, song, std::string(CreditsBanner, CreditsBannerLength), exe, error)) {
        std::fprintf(stderr, "make_song_exe: %s: %s\n", argv[2], error.c_str());
        return 1;
    }
    if (!ExtractSongModule(exe, back, banner, error) || back != song) {
        std::fprintf(stderr, "make_song_exe: the exe does not give %s back\n", argv[2]);
        return 1;
    }
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(exe.data()), static_cast<std::streamsize>(exe.size()));
    if (!out) {
        std::fprintf(stderr, "make_song_exe: cannot write %s\n", argv[1]);
        return 1;
    }
    std::printf("%s: the program stub, %zu bytes, and %s, %zu bytes packed into %zu: %zu bytes\n",
                argv[1], stub.size(), argv[2], song.size(), exe.size() - stub.size(), exe.size());
    return 0;
}
