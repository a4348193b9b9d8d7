#include "player/pitch_tables.h"

namespace {

// The computed tables: zero until FillPitchTables, so that the program needs no static
// constructor (it runs none) and nothing fills them while a song plays.
PeriodTableArray periods;
LinearFrequencyTableArray linearFrequencies;

static_assert(BuildPeriodTable()[0] == 54784 && BuildPeriodTable()[60] == 1712 &&
              BuildPeriodTable()[143] == 14);
static_assert(BuildLinearFrequencyTable()[0] == 16726 && BuildLinearFrequencyTable()[767] == 33421);
static_assert(BuildLinearFrequencyTable()[188] == 19819 &&
              BuildLinearFrequencyTable()[703] == 31546);

// The finetune periods divided by 32, eight steps per semitone.
constexpr uint16_t FinetunePeriods[FinetunePeriodTableSize] = {
    907, 900, 894, 887, 881, 875, 868, 862, 856, 850, 844, 838, 832, 826, 820, 814, 808, 802,
    796, 791, 785, 779, 774, 768, 762, 757, 752, 746, 741, 736, 730, 725, 720, 715, 709, 704,
    699, 694, 689, 684, 678, 675, 670, 665, 660, 655, 651, 646, 640, 636, 632, 628, 623, 619,
    614, 610, 604, 601, 597, 592, 588, 584, 580, 575, 570, 567, 563, 559, 555, 551, 547, 543,
    538, 535, 532, 528, 524, 520, 516, 513, 508, 505, 502, 498, 494, 491, 487, 484, 480, 477,
    474, 470, 467, 463, 460, 457, 453, 450, 447, 443, 440, 437, 434, 431};

// The program stores the first period and the differences between neighbours (3 to 7), two to
// a byte, low nibble first; FillPitchTables rebuilds the periods from them.
constexpr uint32_t FinetuneStepBytes = FinetunePeriodTableSize / 2;

constexpr std::array<uint8_t, FinetuneStepBytes> BuildFinetuneSteps() {
    std::array<uint8_t, FinetuneStepBytes> steps{};
    for (uint32_t i = 1; i < FinetunePeriodTableSize; ++i)
        steps[i / 2] |=
            static_cast<uint8_t>((FinetunePeriods[i - 1] - FinetunePeriods[i]) << (i % 2 * 4));
    return steps;
}

constexpr std::array<uint8_t, FinetuneStepBytes> FinetuneSteps = BuildFinetuneSteps();

constexpr void FillFinetunePeriodTable(FinetunePeriodTableArray& table) {
    uint32_t period = FinetunePeriods[0];
    for (uint32_t i = 0; i < FinetunePeriodTableSize; ++i) {
        period -= (FinetuneSteps[i / 2] >> (i % 2 * 4)) & 15;
        table[i] = static_cast<uint16_t>(period * 32);
    }
}

constexpr bool FinetuneStepsRestorePeriods() {
    FinetunePeriodTableArray table{};
    FillFinetunePeriodTable(table);
    for (uint32_t i = 0; i < FinetunePeriodTableSize; ++i)
        if (table[i] != FinetunePeriods[i] * 32u) return false;
    return true;
}
static_assert(FinetuneStepsRestorePeriods());

FinetunePeriodTableArray finetunePeriods;

}  // namespace

// Never inlined: its double arithmetic would make the caller (the loader) realign its stack frame,
// which costs the program more bytes than the call saves.
__attribute__((noinline)) void FillPitchTables() {
    if (periods[0] != 0) return;  // filled by an earlier load: the tables are only read from now on
    FillPeriodTable(periods);
    FillLinearFrequencyTable(linearFrequencies);
    FillFinetunePeriodTable(finetunePeriods);
}

const PeriodTableArray& PeriodTable() {
    return periods;
}

const LinearFrequencyTableArray& LinearFrequencyTable() {
    return linearFrequencies;
}

const FinetunePeriodTableArray& FinetunePeriodTable = finetunePeriods;
const std::array<uint16_t, FinetuneRateTableSize> FinetuneRateTable = {
    8363, 8413, 8463, 8529, 8581, 8651, 8723, 8757, 7895, 7941, 7985, 8046, 8107, 8169, 8232, 8280};
