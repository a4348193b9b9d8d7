// Runs the built program: it sits next to this test program in <build>/bin.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "frame/banner.h"

namespace {

// Builds the program's path from this test's own executable path: everything up to and including
// the last separator, plus the program name. If the path cannot be read, find_last_of gives npos,
// npos + 1 wraps to 0, and only the bare name remains.
std::string ProgramPath() {
#ifdef _WIN32
    char self[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string path(self, length);
    return path.substr(0, path.find_last_of("\\/") + 1) + "glassgarden.exe";
#else
    char self[4096];
    ssize_t length = readlink("/proc/self/exe", self, sizeof self);
    std::string path(self, length > 0 ? size_t(length) : 0);
    return path.substr(0, path.find_last_of('/') + 1) + "glassgarden";
#endif
}

TEST(Program, PrintsExactlyTheBannerAndExitsWithCodeZero) {
    // The quotes make a build directory with spaces reach the shell as one word.
    std::string command = "\"" + ProgramPath() + "\"";
#ifdef _WIN32
    FILE* pipe = _popen(command.c_str(), "rb");
#else
    FILE* pipe = popen(command.c_str(), "r");
#endif
    ASSERT_NE(pipe, nullptr) << command;
    std::string output;
    char chunk[256];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, pipe)) > 0) output.append(chunk, n);
#ifdef _WIN32
    int exitCode = _pclose(pipe);
#else
    int status = pclose(pipe);
    // pclose gives a wait status, not an exit code, and WEXITSTATUS means something only after a
    // normal exit.
    ASSERT_TRUE(WIFEXITED(status)) << command;
    int exitCode = WEXITSTATUS(status);
#endif
    EXPECT_EQ(exitCode, 0);
    // 60 bytes: the three lines are 28, 14 and 18 bytes long, newlines included.
    EXPECT_EQ(output.size(), 60u);
    EXPECT_EQ(output, "\"glass garden\" / lanternfly\nmusic: orvane\ncode:  tessellate\n");
    EXPECT_EQ(output, std::string(CreditsBanner, CreditsBannerLength));
}

} // namespace
