#include "memory/mem_fill.h"

#include <cstring>

namespace {
inline void Store32(uint8_t* p, uint32_t pattern) {
    std::memcpy(p, &pattern, 4);
}
}  // namespace

// Counts bytes by the end pointer: every loop tests what is left, with no count to keep in step.
void MemFill(void* dest, uint8_t byteValue, uint32_t count) {
    auto* p = static_cast<uint8_t*>(dest);
    uint8_t* const end = p + count;
    auto left = [&p, end] { return static_cast<uint32_t>(end - p); };
    if (count >= 8) {
        const uint32_t pattern = byteValue * 0x01010101u;
        while (reinterpret_cast<uintptr_t>(p) & 3) *p++ = byteValue;  // 1 to 3 bytes to a word
        if (left() > 63) {
            while (reinterpret_cast<uintptr_t>(p) & 31) {  // words up to a 32-byte boundary
                Store32(p, pattern);
                p += 4;
            }
            for (; left() >= 32; p += 32) {
                for (int i = 0; i < 32; i += 4) Store32(p + i, pattern);
            }
        }
        for (; left() >= 4; p += 4) Store32(p, pattern);
    }
    while (p != end) *p++ = byteValue;  // below 8 bytes all, else the last 0 to 3
}
