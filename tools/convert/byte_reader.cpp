/*
 * Checks every read against size_ before it moves pos_. A read or seek that fails throws
 * FormatError, giving what was being read and the offsets in hexadecimal.
 */
#include "tools/convert/byte_reader.h"

#include <cstdio>

void ByteReader::fail(size_t need, const char* what) const {
    char msg[200];
    // A long name for what is cut short to fit the 200-character message.
    std::snprintf(msg, sizeof msg,
                  "file truncated: %s needs %zu bytes at offset 0x%zx, but the file ends at 0x%zx",
                  what, need, pos_, size_);
    throw FormatError(msg);
}

void ByteReader::seek(size_t pos, const char* what) {
    // A position equal to size_ is allowed: it is the end, where any further read fails.
    if (pos > size_) {
        char msg[200];
        std::snprintf(msg, sizeof msg, "%s lies at offset 0x%zx, past the end of the file (0x%zx)",
                      what, pos, size_);
        throw FormatError(msg);
    }
    pos_ = pos;
}

void ByteReader::skip(size_t n, const char* what) {
    // Comparing with remaining() instead of pos_ + n means even a huge n cannot wrap around.
    if (n > remaining()) fail(n, what);
    pos_ += n;
}

const uint8_t* ByteReader::take(size_t n, const char* what) {
    if (n > remaining()) fail(n, what);
    const uint8_t* p = data_ + pos_;
    pos_ += n;
    return p;
}

uint16_t ByteReader::u16le(const char* what) {
    const uint8_t* p = take(2, what);
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

uint32_t ByteReader::u32le(const char* what) {
    const uint8_t* p = take(4, what);
    // The top byte is widened before the 24-bit shift, because a byte of 128 or more shifted as an
    // int would overflow.
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

uint16_t ByteReader::u16be(const char* what) {
    const uint8_t* p = take(2, what);
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

std::string ByteReader::text(size_t n, const char* what) {
    const uint8_t* p = take(n, what);
    std::string s;
    // Stops at the first zero byte and turns unprintable bytes into '?'. All n bytes are consumed
    // either way.
    for (size_t i = 0; i < n && p[i]; ++i)
        s += static_cast<char>(p[i] >= 32 && p[i] < 127 ? p[i] : '?');
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}
