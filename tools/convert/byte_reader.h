#pragma once
// Bounds-checked little/big-endian reads over a file image. Every read past the end throws
// FormatError naming what was being read and where, so parsers never touch memory they do not own.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

class FormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ByteReader {
public:
    ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    size_t position() const { return pos_; }
    size_t size() const { return size_; }
    size_t remaining() const { return size_ - pos_; }
    void seek(size_t pos, const char* what);
    void skip(size_t n, const char* what);
    const uint8_t* take(size_t n, const char* what);  // pointer to n bytes, then moves past them

    uint8_t u8(const char* what) { return *take(1, what); }
    uint16_t u16le(const char* what);
    uint32_t u32le(const char* what);
    uint16_t u16be(const char* what);
    std::string text(size_t n,
                     const char* what);  // fixed-width field, trailing zeros and blanks dropped

private:
    [[noreturn]] void fail(size_t need, const char* what) const;
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};
