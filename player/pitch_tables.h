#pragma once

#include <array>
#include <cstdint>

constexpr uint32_t PeriodTableSize = 144;
constexpr uint32_t LinearFrequencyTableSize = 768;
constexpr uint32_t FinetunePeriodTableSize = 104;
constexpr uint32_t FinetuneRateTableSize = 16;

using PeriodTableArray = std::array<uint16_t, PeriodTableSize>;
using LinearFrequencyTableArray = std::array<uint16_t, LinearFrequencyTableSize>;
using FinetunePeriodTableArray = std::array<uint16_t, FinetunePeriodTableSize>;

// Computes PeriodTable, LinearFrequencyTable and FinetunePeriodTable once; the module loader calls
// it, so the tables are filled before a song plays and only read while it plays.
void FillPitchTables();
// Amiga period of each note; entry k is the period of note k + 1 (the lowest pitch first).
const PeriodTableArray& PeriodTable();
// Frequency of one octave in 768 steps: entry i is 16726 * 2^(i / 768) + 0.001, rounded down.
const LinearFrequencyTableArray& LinearFrequencyTable();
// Amiga periods in eighths of a semitone: index 8 * semitone + finetune step (8 = no finetune).
// Filled by FillPitchTables.
extern const FinetunePeriodTableArray& FinetunePeriodTable;
// The AmigaMode tuning for each of the finetune values 0..15.
extern const std::array<uint16_t, FinetuneRateTableSize> FinetuneRateTable;

// PeriodTable and LinearFrequencyTable are computed at load rather than stored in the program.
// The Fill routines compute them; they are constant expressions too, so that the tables computed
// at run time can be compared with the Build results the compiler computes.

// Periods of the twelve semitones of the octave of note 61, the base of PeriodTable.
constexpr uint16_t OctavePeriods[12] = {1712, 1616, 1524, 1440, 1356, 1280,
                                        1208, 1140, 1076, 1016, 960,  907};

constexpr void FillPeriodTable(PeriodTableArray& table) {
    for (uint32_t k = 0; k < PeriodTableSize; ++k)
        table[k] = static_cast<uint16_t>((OctavePeriods[k % 12] * 32u) >> (k / 12));
}

// ln 2 as the series sum of 1 / (k * 2^k).
constexpr double SeriesLn2() {
    double sum = 0.0;
    double power = 1.0;
    for (int k = 1; k < 64; ++k) {
        power /= 2.0;
        sum += power / k;
    }
    return sum;
}

// e^x for 0 <= x < 1 by its Taylor series.
constexpr double SeriesExp(double x) {
    double sum = 1.0;
    double term = 1.0;
    for (int k = 1; k < 40; ++k) {
        term = term * x / k;
        sum += term;
    }
    return sum;
}

// Plain IEEE double arithmetic (the build keeps doubles in SSE registers, without fused
// multiply-adds), so the values at run time are those the compiler computes.
constexpr void FillLinearFrequencyTable(LinearFrequencyTableArray& table) {
    const double ln2 = SeriesLn2();
    for (uint32_t i = 0; i < LinearFrequencyTableSize; ++i) {
        double value = 16726.0 * SeriesExp(ln2 * i / LinearFrequencyTableSize) + 0.001;
        table[i] = static_cast<uint16_t>(value);  // positive: truncation rounds down
    }
}

constexpr PeriodTableArray BuildPeriodTable() {
    PeriodTableArray table{};
    FillPeriodTable(table);
    return table;
}

constexpr LinearFrequencyTableArray BuildLinearFrequencyTable() {
    LinearFrequencyTableArray table{};
    FillLinearFrequencyTable(table);
    return table;
}
