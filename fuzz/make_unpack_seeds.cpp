// Writes the seeds of unpack_fuzz: for each file given (up to its first 2047 bytes, the most the
// target takes), the bytes to pack, and their packed stream to unpack, in the target's input form.
//   make_unpack_seeds DIRECTORY FILE...
#include <cstdio>
#include <string>
#include <vector>

#include "tools/common/file_bytes.h"
#include "tools/common/pack.h"

namespace {

bool Write(const std::string& path, uint8_t mode, uint32_t size, const std::vector<uint8_t>& body) {
    std::vector<uint8_t> seed = {mode, static_cast<uint8_t>(size), static_cast<uint8_t>(size >> 8)};
    seed.insert(seed.end(), body.begin(), body.end());
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const bool ok = std::fwrite(seed.data(), 1, seed.size(), f) == seed.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_unpack_seeds DIRECTORY FILE...\n");
        return 2;
    }
    const std::string dir = argv[1];
    for (int i = 2; i < argc; i++) {
        std::vector<uint8_t> bytes;
        if (!ReadFileBytes(argv[i], bytes)) {
            std::fprintf(stderr, "make_unpack_seeds: cannot read %s\n", argv[i]);
            return 1;
        }
        if (bytes.size() > 2047) bytes.resize(2047);
        const uint32_t size = static_cast<uint32_t>(bytes.size());
        const std::string name = dir + "/" + std::to_string(i);
        if (!Write(name + "-raw", 1, 0, bytes) ||
            !Write(name + "-packed", 0, size, Pack(bytes.data(), bytes.size()))) {
            std::fprintf(stderr, "make_unpack_seeds: cannot write into %s\n", dir.c_str());
            return 1;
        }
    }
    return 0;
}
