#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "tools/common/file_bytes.h"
#include "tools/common/replacing_file.h"

namespace {

std::string TempPath(const char* name) {
    return ::testing::TempDir() + "replacing_file_" + name;
}

bool Exists(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file != nullptr) std::fclose(file);
    return file != nullptr;
}

// The destination changes only when the write is committed: an abandoned write leaves the old
// file as it was and no temporary file.
TEST(ReplacingFile, TheDestinationChangesOnlyOnCommit) {
    const std::string path = TempPath("commit");
    std::string error;
    ASSERT_TRUE(WriteFileBytes(path, {1, 2, 3}, error)) << error;
    {
        ReplacingFile file;
        ASSERT_TRUE(file.open(path, error)) << error;
        file.write("xyz", 3);
    }
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadFileBytes(path, bytes));
    EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_FALSE(Exists(path + ".part"));

    ReplacingFile file;
    ASSERT_TRUE(file.open(path, error)) << error;
    file.write("abcd", 4);
    file.writeAt(1, "Z", 1);
    ASSERT_TRUE(file.commit(error)) << error;
    ASSERT_TRUE(ReadFileBytes(path, bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "aZcd");
    EXPECT_FALSE(Exists(path + ".part"));
    std::remove(path.c_str());
}

#ifndef _WIN32
// A destination that is no regular file (here a pipe; /dev/null alike) is written in place and
// stays what it was, instead of being replaced by a file.
TEST(ReplacingFile, APipeIsWrittenInPlace) {
    const std::string path = TempPath("pipe");
    std::remove(path.c_str());
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    const int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    std::string error;
    EXPECT_TRUE(WriteFileBytes(path, {7, 8, 9}, error)) << error;
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    uint8_t received[8] = {};
    EXPECT_EQ(::read(reader, received, sizeof received), 3);
    EXPECT_EQ(received[0], 7);
    EXPECT_EQ(received[2], 9);
    ::close(reader);
    std::remove(path.c_str());
    std::remove((path + ".part").c_str());
}
#endif

}  // namespace
