#pragma once

#include <cstdio>
#include <string>

// A file written beside its destination under a temporary name and renamed over it only when
// every byte is written, so a failed or abandoned write leaves no partial file behind. A
// destination that exists and is no regular file (a device such as /dev/null, a pipe) is written
// in place: renaming over it would replace it with a file. The path "-" stands for standard
// output, also written in place.
class ReplacingFile {
public:
    ReplacingFile() = default;
    ~ReplacingFile();  // discards the temporary file unless committed
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Opens the temporary file for path; false with a message in error.
    bool open(const std::string& path, std::string& error);
    // Writes size bytes at the current offset; a failure is remembered for commit.
    void write(const void* bytes, size_t size);
    // Writes size bytes at offset from the start, then returns to the end.
    void writeAt(long offset, const void* bytes, size_t size);
    // Closes the temporary file and renames it to path; false with a message in error (the
    // temporary file is then gone).
    bool commit(std::string& error);

    // Whether path is written in place (it may then be a pipe that cannot seek).
    static bool WritesInPlace(const std::string& path);
    bool inPlace() const { return inPlace_; }
    // The open file, for writers that write through its descriptor; null when none is open.
    std::FILE* stream() const { return file_; }
    // Makes commit fail, for writers that saw an error of their own.
    void markFailed() { failed_ = true; }

private:
    void discard();

    std::string path_;
    std::string temp_;
    std::FILE* file_ = nullptr;
    bool failed_ = false;
    bool inPlace_ = false;
};
