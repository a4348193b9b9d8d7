#include "player/pitch_tables.h"

namespace {

// Periods of the twelve semitones of the octave of note 61, the base of PeriodTable.
constexpr uint16_t OctavePeriods[12] = {1712, 1616, 1524, 1440, 1356, 1280,
                                        1208, 1140, 1076, 1016, 960,  907};

constexpr std::array<uint16_t, PeriodTableSize> BuildPeriodTable() {
    std::array<uint16_t, PeriodTableSize> table{};
    for (uint32_t k = 0; k < PeriodTableSize; ++k)
        table[k] = static_cast<uint16_t>((OctavePeriods[k % 12] * 32u) >> (k / 12));
    return table;
}

// ln 2 as the series sum of 1 / (k * 2^k).
constexpr double Ln2() {
    double sum = 0.0;
    double power = 1.0;
    for (int k = 1; k < 64; ++k) {
        power /= 2.0;
        sum += power / k;
    }
    return sum;
}

// e^x for 0 <= x < 1 by its Taylor series.
constexpr double Exp(double x) {
    double sum = 1.0;
    double term = 1.0;
    for (int k = 1; k < 40; ++k) {
        term = term * x / k;
        sum += term;
    }
    return sum;
}

constexpr std::array<uint16_t, LinearFrequencyTableSize> BuildLinearFrequencyTable() {
    std::array<uint16_t, LinearFrequencyTableSize> table{};
    const double ln2 = Ln2();
    for (uint32_t i = 0; i < LinearFrequencyTableSize; ++i) {
        double value = 16726.0 * Exp(ln2 * i / LinearFrequencyTableSize) + 0.001;
        table[i] = static_cast<uint16_t>(value);  // positive: truncation rounds down
    }
    return table;
}

// The finetune periods divided by 32, eight steps per semitone.
constexpr uint16_t FinetunePeriods[FinetunePeriodTableSize] = {
    907, 900, 894, 887, 881, 875, 868, 862, 856, 850, 844, 838, 832, 826, 820, 814, 808, 802,
    796, 791, 785, 779, 774, 768, 762, 757, 752, 746, 741, 736, 730, 725, 720, 715, 709, 704,
    699, 694, 689, 684, 678, 675, 670, 665, 660, 655, 651, 646, 640, 636, 632, 628, 623, 619,
    614, 610, 604, 601, 597, 592, 588, 584, 580, 575, 570, 567, 563, 559, 555, 551, 547, 543,
    538, 535, 532, 528, 524, 520, 516, 513, 508, 505, 502, 498, 494, 491, 487, 484, 480, 477,
    474, 470, 467, 463, 460, 457, 453, 450, 447, 443, 440, 437, 434, 431};

constexpr std::array<uint16_t, FinetunePeriodTableSize> BuildFinetunePeriodTable() {
    std::array<uint16_t, FinetunePeriodTableSize> table{};
    for (uint32_t i = 0; i < FinetunePeriodTableSize; ++i)
        table[i] = static_cast<uint16_t>(FinetunePeriods[i] * 32u);
    return table;
}

constexpr std::array<uint16_t, PeriodTableSize> Periods = BuildPeriodTable();
constexpr std::array<uint16_t, LinearFrequencyTableSize> LinearFrequencies =
    BuildLinearFrequencyTable();

static_assert(Periods[0] == 54784 && Periods[60] == 1712 && Periods[143] == 14);
static_assert(LinearFrequencies[0] == 16726 && LinearFrequencies[767] == 33421);
static_assert(LinearFrequencies[188] == 19819 && LinearFrequencies[703] == 31546);

}  // namespace

const std::array<uint16_t, PeriodTableSize> PeriodTable = Periods;
const std::array<uint16_t, LinearFrequencyTableSize> LinearFrequencyTable = LinearFrequencies;
const std::array<uint16_t, FinetunePeriodTableSize> FinetunePeriodTable =
    BuildFinetunePeriodTable();
const std::array<uint16_t, FinetuneRateTableSize> FinetuneRateTable = {
    8363, 8413, 8463, 8529, 8581, 8651, 8723, 8757, 7895, 7941, 7985, 8046, 8107, 8169, 8232, 8280};
