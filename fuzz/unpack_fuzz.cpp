// libFuzzer target: Unpack on arbitrary streams, and the packer's round trip on arbitrary bytes.
// The first byte chooses: even, the rest is a stream to unpack into a block of the size the next
// two bytes give (up to MaxSize), which Unpack must neither leave nor read past its input for
// (the sanitizers report that); odd, the rest (up to MaxSize bytes) is packed and must unpack to
// itself. The sizes are capped because every byte costs the model's work for eight bits.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "memory/unpack.h"
#include "tools/common/pack.h"

namespace {

constexpr size_t MaxSize = 2047;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const uint8_t* body = data + 3;
    size_t bodySize = size - 3;
    if ((data[0] & 1) == 0) {
        const uint32_t outSize = (data[1] | data[2] << 8) & MaxSize;
        // Blocks of their exact sizes, so that any access past them is reported.
        const std::unique_ptr<uint8_t[]> in(new uint8_t[bodySize]);
        if (bodySize != 0) std::memcpy(in.get(), body, bodySize);
        const std::unique_ptr<uint8_t[]> out(new uint8_t[outSize]);
        Unpack(in.get(), static_cast<uint32_t>(bodySize), out.get(), outSize);
        return 0;
    }
    if (bodySize > MaxSize) bodySize = MaxSize;
    const std::vector<uint8_t> packed = Pack(body, bodySize);
    std::vector<uint8_t> out(bodySize);
    if (!Unpack(packed.data(), static_cast<uint32_t>(packed.size()), out.data(),
                static_cast<uint32_t>(bodySize)) ||
        (bodySize != 0 && std::memcmp(out.data(), body, bodySize) != 0))
        std::abort();
    return 0;
}
