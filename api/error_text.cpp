/*
 * Fills a caller's error buffer with text, bounded by its size.
 */
#include "api/error_text.h"

#include <cstdint>

#include "memory/str_copy.h"

void CopyErrorText(char* error, size_t errorSize, const char* text) {
    if (error == nullptr || errorSize == 0) return;
    // Keeps one byte for the terminator, capped at UINT32_MAX.
    size_t chars = errorSize - 1 < UINT32_MAX ? errorSize - 1 : UINT32_MAX;
    StrCopyN(error, text, static_cast<uint32_t>(chars));
}
