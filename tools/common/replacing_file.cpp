/*
 * Writes to path + ".part" and renames that over the destination in commit, or writes straight to
 * the destination for "-" and for an existing non-regular file. A failed write only sets failed_:
 * later writes are skipped and commit reports the single error. discard, which runs from open and
 * the destructor, closes the file and deletes any temporary file that was not committed. The
 * expected order is open, then write and writeAt, then commit.
 */
#include "tools/common/replacing_file.h"

#include <sys/stat.h>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include <cerrno>
#include <cstring>

bool ReplacingFile::WritesInPlace(const std::string& path) {
    struct stat info;
    // When stat fails, as it does for a path that does not exist yet, the file is written through
    // a temporary file.
    return path == "-" || (stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode));
}

ReplacingFile::~ReplacingFile() {
    discard();
}

bool ReplacingFile::open(const std::string& path, std::string& error) {
    discard();
    path_ = path;
    failed_ = false;
    inPlace_ = WritesInPlace(path);
    if (path == "-") {
        file_ = stdout;
#ifdef _WIN32
        _setmode(_fileno(stdout), _O_BINARY);  // no line-end translation of the bytes
#endif
        return true;
    }
    // Writing in place leaves temp_ empty, so discard and commit never remove the destination
    // itself.
    temp_ = inPlace_ ? std::string() : path + ".part";
    file_ = std::fopen(inPlace_ ? path.c_str() : temp_.c_str(), "wb");
    if (file_ == nullptr) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

void ReplacingFile::write(const void* bytes, size_t size) {
    if (file_ == nullptr || failed_ || size == 0) return;
    if (std::fwrite(bytes, 1, size, file_) != size) failed_ = true;
}

void ReplacingFile::writeAt(long offset, const void* bytes, size_t size) {
    if (file_ == nullptr || failed_) return;
    if (std::fseek(file_, offset, SEEK_SET) != 0) {
        failed_ = true;
        return;
    }
    write(bytes, size);
    // Going back to the end makes the next write append instead of overwriting the bytes that
    // follow the rewritten ones.
    if (std::fseek(file_, 0, SEEK_END) != 0) failed_ = true;
}

bool ReplacingFile::commit(std::string& error) {
    bool ok = file_ != nullptr && !failed_;
    // Standard output is only flushed, never closed. A failing fclose, such as buffered data that
    // could not be written, also counts as a failed write.
    if (file_ != nullptr && (file_ == stdout ? std::fflush(file_) : std::fclose(file_)) != 0)
        ok = false;
    file_ = nullptr;
    if (ok && !inPlace_) {
        std::remove(path_.c_str());  // rename does not replace an existing file on Windows
        ok = std::rename(temp_.c_str(), path_.c_str()) == 0;
    }
    if (!ok) {
        // When writing in place there is no temporary file, so the partly written destination
        // stays.
        if (!temp_.empty()) std::remove(temp_.c_str());
        error = "cannot write " + (path_ == "-" ? std::string("standard output") : path_);
    }
    temp_.clear();
    return ok;
}

void ReplacingFile::discard() {
    if (file_ != nullptr && file_ != stdout) std::fclose(file_);
    file_ = nullptr;
    if (!temp_.empty()) std::remove(temp_.c_str());
    temp_.clear();
}
