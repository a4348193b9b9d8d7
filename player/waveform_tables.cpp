/*
 * Produces the vibrato and tremolo waveform entries by computing them, except for waveform 3,
 * which is read from a stored sequence. ComputeWaveformValue builds the sine from a quarter table,
 * the ramp from a rounded formula and the square from a constant. It negates the sine and the
 * square in their second half. A compile-time check compares every computed entry of all four
 * waveforms with the reference tables, so a formula change that alters even one entry stops the
 * build. WaveformValue is the entry point used at run time and forwards to the computation.
 */
#include "player/waveform_tables.h"

#include <array>

namespace {

// The first quarter of the sine, from 0 to its peak; the other three quarters mirror it.
constexpr int8_t SineQuarter[17] = {0,  12,  25,  37,  49,  60,  71,  81, 90,
                                    99, 106, 112, 118, 122, 125, 126, 127};

// Waveform 3, which follows no formula.
constexpr int8_t IrregularWave[WaveformLength] = {
    90,  64,  105, -79, -112, 101,  -118, 24,  -83,  -122, -84, 101, 18,   91,  -53, 73,
    -49, 59,  -42, -28, -103, 107,  9,    -13, -118, 39,   11,  -74, -101, 114, -57, -94,
    -31, -98, 10,  -53, -118, -101, -31,  16,  -105, -1,   -80, 4,   87,   -39, 18,  -97,
    -89, 54,  116, -87, -21,  111,  112,  -30, -53,  56,   -21, -14, -82,  106, -19, 19,
};

constexpr int8_t ComputeWaveformValue(uint8_t waveform, uint8_t position) {
    // Masking to 0..63 makes any position wrap, so position 70 reads entry 6.
    position &= WaveformPositionMask;
    int32_t value = 0;
    switch (waveform & WaveformSelectMask) {
        case 0: {
            const uint32_t phase = position % 32u;
            // Within each half the phase runs 0..31, and phases past 16 read the quarter
            // backwards: phase 20 reads SineQuarter[12], which is 118.
            value = SineQuarter[phase <= 16 ? phase : 32 - phase];
            break;
        }
        case 1:  // falls from 127 by 255 / 63 per step, rounded; entry 0 is the bottom
            // Position 2 gives 127 - (255 + 31) / 63 = 127 - 4 = 123, and position 63 gives 127 -
            // 15841 / 63 = 127 - 251 = -124, matching the reference ramp.
            return static_cast<int8_t>(position == 0 ? -127
                                                     : 127 - (255 * (position - 1) + 31) / 63);
        case 2:
            value = 127;
            break;
        default:
            // The select mask leaves only 0..3, so the default case is waveform 3, read straight
            // from its stored sequence.
            return IrregularWave[position];
    }
    // The sine and the square are negated in their second half.
    return static_cast<int8_t>(position < WaveformLength / 2 ? value : -value);
}

// The waveforms entry by entry; ComputeWaveformValue must give each of them.
constexpr std::array<std::array<int8_t, WaveformLength>, WaveformCount> ReferenceWaveforms = {{
    // sine
    {{
        0,    12,   25,   37,   49,   60,   71,   81,  90,  99,  106,  112,  118,  122,  125,  126,
        127,  126,  125,  122,  118,  112,  106,  99,  90,  81,  71,   60,   49,   37,   25,   12,
        0,    -12,  -25,  -37,  -49,  -60,  -71,  -81, -90, -99, -106, -112, -118, -122, -125, -126,
        -127, -126, -125, -122, -118, -112, -106, -99, -90, -81, -71,  -60,  -49,  -37,  -25,  -12,
    }},
    // ramp
    {{
        -127, 127, 123, 119, 115, 111, 107, 103, 99,  95,   91,   87,   82,   78,   74,   70,
        66,   62,  58,  54,  50,  46,  42,  38,  34,  30,   26,   22,   18,   14,   10,   6,
        2,    -3,  -7,  -11, -15, -19, -23, -27, -31, -35,  -39,  -43,  -47,  -51,  -55,  -59,
        -63,  -67, -71, -75, -79, -83, -88, -92, -96, -100, -104, -108, -112, -116, -120, -124,
    }},
    // square
    {{
        127,  127,  127,  127,  127,  127,  127,  127,  127,  127,  127,  127,  127,
        127,  127,  127,  127,  127,  127,  127,  127,  127,  127,  127,  127,  127,
        127,  127,  127,  127,  127,  127,  -127, -127, -127, -127, -127, -127, -127,
        -127, -127, -127, -127, -127, -127, -127, -127, -127, -127, -127, -127, -127,
        -127, -127, -127, -127, -127, -127, -127, -127, -127, -127, -127, -127,
    }},
    // fixed irregular sequence
    {{
        90,  64,  105, -79, -112, 101,  -118, 24,  -83,  -122, -84, 101, 18,   91,  -53, 73,
        -49, 59,  -42, -28, -103, 107,  9,    -13, -118, 39,   11,  -74, -101, 114, -57, -94,
        -31, -98, 10,  -53, -118, -101, -31,  16,  -105, -1,   -80, 4,   87,   -39, 18,  -97,
        -89, 54,  116, -87, -21,  111,  112,  -30, -53,  56,   -21, -14, -82,  106, -19, 19,
    }},
}};

constexpr bool ComputedWaveformsMatch() {
    for (uint32_t w = 0; w < WaveformCount; ++w)
        for (uint32_t i = 0; i < WaveformLength; ++i)
            if (ComputeWaveformValue(static_cast<uint8_t>(w), static_cast<uint8_t>(i)) !=
                ReferenceWaveforms[w][i])
                return false;
    return true;
}
// Being a static_assert, the whole comparison runs in the compiler and costs nothing at run time.
static_assert(ComputedWaveformsMatch());

}  // namespace

// Bits above the low two are ignored, so waveform numbers 4..7 give the same entries as 0..3.
int8_t WaveformValue(uint8_t waveform, uint8_t position) {
    return ComputeWaveformValue(waveform, position);
}
