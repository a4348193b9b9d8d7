// Build helper (compiled for the build machine): packs the song image for the size-built program
// and writes the C++ file that holds it, checking first that Unpack restores every byte.
//   pack_image IN.vxm OUT.cpp
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "memory/unpack.h"
#include "tools/common/pack.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: pack_image IN.vxm OUT.cpp\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<uint8_t> image((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    if (!in.eof() && !in) {
        std::fprintf(stderr, "pack_image: cannot read %s\n", argv[1]);
        return 1;
    }
    const std::vector<uint8_t> packed = Pack(image.data(), image.size());
    std::vector<uint8_t> check(image.size());
    if (!Unpack(packed.data(), static_cast<uint32_t>(packed.size()), check.data(),
                static_cast<uint32_t>(check.size())) ||
        check != image) {
        std::fprintf(stderr,
                     "pack_image: the packed image of %s does not unpack to the same bytes\n",
                     argv[1]);
        return 1;
    }

    std::string text =
        "// Generated from " + std::string(argv[1]) +
        " by pack_image; do not edit.\n"
        "#include <cstddef>\n#include \"data/embedded_song.h\"\n#include \"memory/unpack.h\"\n\n"
        "namespace {\nconst unsigned char PackedSong[" +
        std::to_string(packed.size()) + "] = {";
    for (std::size_t i = 0; i < packed.size(); i++) {
        text += i % 24 == 0 ? "\n" : "";
        text += std::to_string(packed[i]) + ",";
    }
    const std::string size = std::to_string(image.size());
    text += "\n};\n}  // namespace\n\nalignas(4) unsigned char EmbeddedSongImage[" + size +
            " + 4];\n"
            "const std::size_t EmbeddedSongSize = " +
            size +
            ";\n\n"
            "bool UnpackEmbeddedSong() { return Unpack(PackedSong, sizeof PackedSong, "
            "EmbeddedSongImage, " +
            size + "); }\n";
    std::ofstream out(argv[2], std::ios::binary);
    out << text;
    if (!out) {
        std::fprintf(stderr, "pack_image: cannot write %s\n", argv[2]);
        return 1;
    }
    std::printf("pack_image: %zu bytes packed into %zu\n", image.size(), packed.size());
    return 0;
}
