/*
 * Tests StrCopyN, which copies at most maxChars characters and then a terminator. In each case
 * bytesWritten counts the characters plus the terminator, and every byte past it must keep its '#'
 * fill. With maxChars 0 nothing is written, not even a terminator.
 */
#include "memory/str_copy.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(StrCopyN, CopiesAtMostMaxCharsAndATerminator) {
    struct Case {
        const char* src;
        uint32_t maxChars;
        const char* expected;  // what dest holds, terminator included; null: nothing written
        uint32_t bytesWritten;
    };
    const Case cases[] = {
        {"abcdef", 3, "abc", 4}, {"ab", 3, "ab", 3},        {"abc", 3, "abc", 4},
        {"", 5, "", 1},          {"abcdef", 0, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.src << " / " << c.maxChars);
        char dest[16];
        std::memset(dest, '#', sizeof dest);
        StrCopyN(dest, c.src, c.maxChars);
        if (c.expected != nullptr) {
            EXPECT_STREQ(dest, c.expected);
        }
        for (uint32_t i = c.bytesWritten; i < sizeof dest; i++)
            EXPECT_EQ(dest[i], '#') << "byte " << i;
    }
}

// The source has no terminator, so the copy must stop after three characters without reading
// src[3]. It still writes dest[3] as the terminator.
TEST(StrCopyN, ReadsNoFurtherThanMaxCharsOfAnUnterminatedSource) {
    const char src[3] = {'x', 'y', 'z'};  // no terminator
    char dest[4];
    StrCopyN(dest, src, 3);
    EXPECT_STREQ(dest, "xyz");
}

}  // namespace
