#pragma once

#include <cstdint>

constexpr uint32_t WaveformCount = 4;
constexpr uint32_t WaveformLength = 64;
constexpr uint8_t WaveformNumberMask = 7;    // commands 17 and 19 store waveform numbers 0..7
constexpr uint8_t WaveformSelectMask = 3;    // the low two bits of a waveform number pick the table
constexpr uint8_t WaveformKeepPosition = 4;  // waveform numbers 4..7: a new note keeps the position
constexpr uint8_t WaveformPositionMask = WaveformLength - 1;

// Entry `position` (taken modulo WaveformLength) of a vibrato and tremolo waveform, chosen by the
// low two bits of `waveform`: 0 sine, 1 ramp, 2 square, 3 a fixed irregular sequence. Each spans
// -127..127.
int8_t WaveformValue(uint8_t waveform, uint8_t position);
