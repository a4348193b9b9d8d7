// 64-bit division for 32-bit x86, where the compiler turns every 64-bit / and % into a call to
// these helpers (a quotient and a remainder of the same operands into one call of the divmod
// pair). libgcc's versions are fast and large (about 1.3 KB with their unwind tables); the program
// divides 64-bit numbers only when commands are queued and per voice per render segment, so one
// bit-by-bit loop serves all six. The program's build fails if libgcc's are linked all the same.

#if defined(__i386__)

#include <cstdint>

namespace {

// Restoring long division, one quotient bit per step. After i steps the remainder holds at most i
// bits, so its shift never overflows. Each unsigned helper holds a copy (the program links one or
// two of them, and the loop costs less than passing 64-bit arguments on to a shared one).
inline __attribute__((always_inline)) uint64_t DivideUnsigned(uint64_t dividend, uint64_t divisor,
                                                              uint64_t* remainder) {
    uint64_t rest = 0;
    for (int i = 0; i < 64; ++i) {
        rest = (rest << 1) | (dividend >> 63);
        dividend <<= 1;
        if (rest >= divisor) {
            rest -= divisor;
            dividend |= 1;
        }
    }
    *remainder = rest;
    return dividend;
}

uint64_t Magnitude(int64_t value) {
    return value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
}

uint64_t WithSign(uint64_t magnitude, bool negative) {
    return negative ? 0 - magnitude : magnitude;
}

}  // namespace

extern "C" {

uint64_t __udivdi3(uint64_t a, uint64_t b) {
    uint64_t remainder;
    return DivideUnsigned(a, b, &remainder);
}

uint64_t __umoddi3(uint64_t a, uint64_t b) {
    uint64_t remainder;
    DivideUnsigned(a, b, &remainder);
    return remainder;
}

// Signed: the quotient truncates toward zero, the remainder takes the dividend's sign.
// The quotient comes from the unsigned helper, which the program links anyway.
int64_t __divdi3(int64_t a, int64_t b) {
    return static_cast<int64_t>(
        WithSign(__udivdi3(Magnitude(a), Magnitude(b)), (a < 0) != (b < 0)));
}

int64_t __moddi3(int64_t a, int64_t b) {
    uint64_t remainder;
    DivideUnsigned(Magnitude(a), Magnitude(b), &remainder);
    return static_cast<int64_t>(WithSign(remainder, a < 0));
}

uint64_t __udivmoddi4(uint64_t a, uint64_t b, uint64_t* remainder) {
    return DivideUnsigned(a, b, remainder);
}

int64_t __divmoddi4(int64_t a, int64_t b, int64_t* remainder) {
    uint64_t rest;
    const uint64_t quotient = DivideUnsigned(Magnitude(a), Magnitude(b), &rest);
    *remainder = static_cast<int64_t>(WithSign(rest, a < 0));
    return static_cast<int64_t>(WithSign(quotient, (a < 0) != (b < 0)));
}

}  // extern "C"

#endif
