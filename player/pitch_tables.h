#pragma once

#include <array>
#include <cstdint>

constexpr uint32_t PeriodTableSize = 144;
constexpr uint32_t LinearFrequencyTableSize = 768;
constexpr uint32_t FinetunePeriodTableSize = 104;
constexpr uint32_t FinetuneRateTableSize = 16;

// Amiga period of each note; entry k is the period of note k + 1 (the lowest pitch first).
extern const std::array<uint16_t, PeriodTableSize> PeriodTable;
// Frequency of one octave in 768 steps: entry i is 16726 * 2^(i / 768) + 0.001, rounded down.
extern const std::array<uint16_t, LinearFrequencyTableSize> LinearFrequencyTable;
// Amiga periods in eighths of a semitone: index 8 * semitone + finetune step (8 = no finetune).
extern const std::array<uint16_t, FinetunePeriodTableSize> FinetunePeriodTable;
// The AmigaMode tuning for each of the finetune values 0..15.
extern const std::array<uint16_t, FinetuneRateTableSize> FinetuneRateTable;
