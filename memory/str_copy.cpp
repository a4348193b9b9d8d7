#include "memory/str_copy.h"

#include <cstring>

void StrCopyN(char* dest, const char* src, uint32_t maxChars) {
    if (maxChars == 0) return;
    // The search stops at maxChars, so src needs no terminator within reach beyond that.
    uint32_t n = 0;
    while (n < maxChars && src[n] != '\0') n++;
    std::memcpy(dest, src, n);
    dest[n] = '\0';
}
