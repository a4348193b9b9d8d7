// The 64-bit division helpers of 32-bit x86 builds, called by their names (each division also
// through the combined quotient-and-remainder helper): the largest and smallest operands, divisors
// of 2^63 and above, and every sign combination.

#if defined(__i386__)

#include <gtest/gtest.h>

#include <cstdint>

extern "C" {
// Declared here with the compiler runtime helpers' signatures, so the tests call them directly
// rather than through the / and % operators.
uint64_t __udivdi3(uint64_t a, uint64_t b);
uint64_t __umoddi3(uint64_t a, uint64_t b);
int64_t __divdi3(int64_t a, int64_t b);
int64_t __moddi3(int64_t a, int64_t b);
uint64_t __udivmoddi4(uint64_t a, uint64_t b, uint64_t* remainder);
int64_t __divmoddi4(int64_t a, int64_t b, int64_t* remainder);
}

namespace {

// Worked case: 0x123456789ABCDEF0 / 0x10000 is a 16-bit shift, giving quotient 0x123456789ABC and
// remainder 0xDEF0. 0x100000000 / 0xFFFFFFFF gives 1 remainder 1. Divisors with the top bit set
// yield a quotient of 0 or 1.
TEST(Int64Division, UnsignedQuotientAndRemainder) {
    struct Case {
        uint64_t a, b, quotient, remainder;
    };
    const Case cases[] = {
        {0x0000000000000000ull, 0x0000000000000001ull, 0x0000000000000000ull,
         0x0000000000000000ull},
        {0x0000000000000001ull, 0x0000000000000001ull, 0x0000000000000001ull,
         0x0000000000000000ull},
        {0x0000000000000007ull, 0x0000000000000003ull, 0x0000000000000002ull,
         0x0000000000000001ull},
        {0xFFFFFFFFFFFFFFFFull, 0x0000000000000001ull, 0xFFFFFFFFFFFFFFFFull,
         0x0000000000000000ull},
        {0xFFFFFFFFFFFFFFFFull, 0xFFFFFFFFFFFFFFFFull, 0x0000000000000001ull,
         0x0000000000000000ull},
        {0xFFFFFFFFFFFFFFFEull, 0xFFFFFFFFFFFFFFFFull, 0x0000000000000000ull,
         0xFFFFFFFFFFFFFFFEull},
        {0xFFFFFFFFFFFFFFFFull, 0x8000000000000000ull, 0x0000000000000001ull,
         0x7FFFFFFFFFFFFFFFull},
        {0x8000000000000000ull, 0x8000000000000001ull, 0x0000000000000000ull,
         0x8000000000000000ull},
        {0x123456789ABCDEF0ull, 0x0000000000010000ull, 0x0000123456789ABCull,
         0x000000000000DEF0ull},
        {0x123456789ABCDEF0ull, 0x0000000FEDCBA987ull, 0x0000000001249249ull,
         0x0000000246FE8971ull},
        {0x0000B2D05E000000ull, 0x000000000000AC44ull, 0x0000000109BB35FCull,
         0x0000000000005910ull},
        {0x0000000100000000ull, 0x00000000FFFFFFFFull, 0x0000000000000001ull,
         0x0000000000000001ull},
    };
    // Each case goes through all three helpers, so the combined helper must agree with the
    // separate quotient and remainder.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.a << " / " << c.b);
        EXPECT_EQ(__udivdi3(c.a, c.b), c.quotient);
        EXPECT_EQ(__umoddi3(c.a, c.b), c.remainder);
        uint64_t remainder = 0;
        EXPECT_EQ(__udivmoddi4(c.a, c.b, &remainder), c.quotient);
        EXPECT_EQ(remainder, c.remainder);
    }
}

// The remainder takes the dividend's sign: -7 / 2 is -3 remainder -1, and 7 / -2 is -3 remainder
// 1. INT64_MAX / INT64_MIN is 0 remainder INT64_MAX, since the divisor's magnitude is larger.
// INT64_MIN + 1 = -9223372036854775807, and 3 × 3074457345618258602 leaves -1.
TEST(Int64Division, SignedTruncatesTowardZero) {
    struct Case {
        int64_t a, b, quotient, remainder;
    };
    const Case cases[] = {
        {7, 2, 3, 1},
        {-7, 2, -3, -1},
        {7, -2, -3, 1},
        {-7, -2, 3, -1},
        {INT64_MIN, 1, INT64_MIN, 0},
        {INT64_MIN, INT64_MIN, 1, 0},
        {INT64_MAX, INT64_MIN, 0, INT64_MAX},
        {INT64_MIN + 1, 3, -3074457345618258602ll, -1},
        {-123456789012345ll, -1000, 123456789012ll, -345},
        {5, 7, 0, 5},
        {-5, 7, 0, -5},
    };
    // Mirrors the unsigned loop, checking that the signed combined helper matches __divdi3 and
    // __moddi3 case by case.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " / " << c.b);
        EXPECT_EQ(__divdi3(c.a, c.b), c.quotient);
        EXPECT_EQ(__moddi3(c.a, c.b), c.remainder);
        int64_t remainder = 0;
        EXPECT_EQ(__divmoddi4(c.a, c.b, &remainder), c.quotient);
        EXPECT_EQ(remainder, c.remainder);
    }
}

}  // namespace

#endif
