/*
 * Reads a whole file into memory, or writes one through ReplacingFile with the calls in the order
 * open, write, commit; a write succeeds exactly when commit reports success.
 */
#include "tools/common/file_bytes.h"

#include <fstream>
#include <iterator>

#include "tools/common/replacing_file.h"

bool ReadFileBytes(const std::string& path, std::vector<uint8_t>& bytes) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    // Reaching the end of the file sets only the eof and fail bits, while a real read error sets
    // badbit, which is why bad() is tested here.
    return !file.bad();
}

bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes,
                    std::string& error) {
    ReplacingFile file;
    if (!file.open(path, error)) return false;
    file.write(bytes.data(), bytes.size());
    return file.commit(error);
}
