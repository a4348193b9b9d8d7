#include "memory/mem_fill.h"

#include <cstring>

namespace {
inline void Store32(uint8_t* p, uint32_t pattern) {
    std::memcpy(p, &pattern, 4);
}
}  // namespace

void MemFill(void* dest, uint8_t byteValue, uint32_t count) {
    auto* p = static_cast<uint8_t*>(dest);
    if (count < 8) {
        while (count-- > 0) *p++ = byteValue;
        return;
    }
    const uint32_t pattern = byteValue * 0x01010101u;
    while (reinterpret_cast<uintptr_t>(p) & 3) {  // 1 to 3 bytes up to a 4-byte boundary
        *p++ = byteValue;
        count--;
    }
    if (count > 63) {
        while (reinterpret_cast<uintptr_t>(p) & 31) {  // words up to a 32-byte boundary
            Store32(p, pattern);
            p += 4;
            count -= 4;
        }
        for (; count >= 32; count -= 32, p += 32) {
            for (int i = 0; i < 32; i += 4) Store32(p + i, pattern);
        }
    }
    for (; count >= 4; count -= 4, p += 4) Store32(p, pattern);
    while (count-- > 0) *p++ = byteValue;
}
