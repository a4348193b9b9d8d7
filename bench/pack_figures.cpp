// The packer's figures for modules: per file its size and packed size, after checking that the
// packed stream unpacks to the same bytes; then how long Unpack takes for the largest (the best
// of several runs, on the CPU clock).
//   pack_figures MODULE.vxm...
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "memory/unpack.h"
#include "tools/common/file_bytes.h"
#include "tools/common/pack.h"

namespace {

constexpr int TimedRuns = 5;

// Seconds of CPU time that unpacking takes, the best of TimedRuns; negative when it fails.
double UnpackSeconds(const std::vector<uint8_t>& packed, std::vector<uint8_t>& out) {
    double best = 0;
    for (int run = 0; run < TimedRuns; run++) {
        const std::clock_t start = std::clock();
        if (!Unpack(packed.data(), static_cast<uint32_t>(packed.size()), out.data(),
                    static_cast<uint32_t>(out.size())))
            return -1;
        const double seconds = double(std::clock() - start) / CLOCKS_PER_SEC;
        best = run == 0 ? seconds : std::min(best, seconds);
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: pack_figures MODULE.vxm...\n");
        return 2;
    }
    std::string largest;
    std::vector<uint8_t> largestPacked;
    std::size_t largestSize = 0;
    for (int i = 1; i < argc; i++) {
        std::vector<uint8_t> bytes;
        if (!ReadFileBytes(argv[i], bytes)) {
            std::fprintf(stderr, "pack_figures: cannot read %s\n", argv[i]);
            return 1;
        }
        const std::vector<uint8_t> packed = Pack(bytes.data(), bytes.size());
        std::vector<uint8_t> out(bytes.size());
        if (!Unpack(packed.data(), static_cast<uint32_t>(packed.size()), out.data(),
                    static_cast<uint32_t>(out.size())) ||
            out != bytes) {
            std::fprintf(stderr, "pack_figures: %s does not unpack to the same bytes\n", argv[i]);
            return 1;
        }
        std::printf("%s %zu %zu\n", argv[i], bytes.size(), packed.size());
        if (bytes.size() > largestSize) {
            largest = argv[i];
            largestSize = bytes.size();
            largestPacked = packed;
        }
    }
    std::vector<uint8_t> out(largestSize);
    const double seconds = UnpackSeconds(largestPacked, out);
    std::printf("unpack %s %zu bytes: %.1f ms\n", largest.c_str(), largestSize, seconds * 1000);
    return 0;
}
