#include "tools/common/replacing_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace {

bool ExistsAndIsNoRegularFile(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode);
}

}  // namespace

ReplacingFile::~ReplacingFile() {
    discard();
}

bool ReplacingFile::open(const std::string& path, std::string& error) {
    discard();
    path_ = path;
    inPlace_ = ExistsAndIsNoRegularFile(path);
    temp_ = inPlace_ ? std::string() : path + ".part";
    failed_ = false;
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
    if (std::fseek(file_, 0, SEEK_END) != 0) failed_ = true;
}

bool ReplacingFile::commit(std::string& error) {
    bool ok = file_ != nullptr && !failed_;
    if (file_ != nullptr && std::fclose(file_) != 0) ok = false;
    file_ = nullptr;
    if (ok && !inPlace_) {
        std::remove(path_.c_str());  // rename does not replace an existing file on Windows
        ok = std::rename(temp_.c_str(), path_.c_str()) == 0;
    }
    if (!ok) {
        if (!temp_.empty()) std::remove(temp_.c_str());
        error = "cannot write " + path_;
    }
    temp_.clear();
    return ok;
}

void ReplacingFile::discard() {
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
    if (!temp_.empty()) std::remove(temp_.c_str());
    temp_.clear();
}
