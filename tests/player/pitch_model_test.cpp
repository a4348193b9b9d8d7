/*
 * Checks the player's pitch model against worked numbers: note to period and period to frequency
 * in the three song modes, the nearest-note searches that map a period back to a note, period
 * slides and their limits, and the period and linear frequency tables themselves. Player tests
 * load a SongModule through the PlayerTest chain, set the sample's tuning or relative note, and
 * call the player's pitch methods directly, selecting channel 0 first wherever a method reads the
 * current channel. The table tests only need FillPitchTables to have run.
 */
#include <cmath>

#include "player/pitch.h"
#include "player/pitch_tables.h"
#include "player_fixture.h"

namespace {

// Each mode's value is cast to the songFlags that SongModule writes; AmigaMode is the absence of
// both flags, hence 0.
enum class Mode : uint32_t { Amiga = 0, AmigaFinetune = AmigaFinetuneMode, Linear = LinearMode };

struct PitchCase {
    const char* name;
    Mode mode;
    uint8_t note;
    uint32_t tuning;
    int8_t relativeNote;
    uint16_t period;
    uint32_t frequency;
};

class PitchExamples : public PlayerTest, public ::testing::WithParamInterface<PitchCase> {};

// In LinearMode the cases trace as period = 7680 - (note - 1) * 64, shifted by (tuning - 128) / 2:
// note 49 gives 4608, tuning 0 adds 64 (4672) and tuning 255 subtracts 63 (4545); 768 period units
// are one octave, so 3840 plays at twice 8363.
TEST_P(PitchExamples, PeriodAndFrequency) {
    const PitchCase& c = GetParam();
    ModuleContent content = SongModule(1, 1, 1, static_cast<uint32_t>(c.mode));
    content.samples[0].tuning = c.tuning;
    content.samples[0].relativeNote = c.relativeNote;
    Load(content);
    uint16_t period = player->PeriodFromNote(c.note, 1);
    EXPECT_EQ(period, c.period);
    EXPECT_EQ(player->FrequencyFromPeriod(period), c.frequency);
}

// In AmigaMode, note 61 reads 1712 from the period table, and a tuning other than 8363 scales it:
// 1712 * 8363 / 8000 gives 1789, played at 8003. A tuning of 0 leaves 1712 as it is.
INSTANTIATE_TEST_SUITE_P(
    Modes, PitchExamples,
    ::testing::Values(
        PitchCase{"LinearNote49", Mode::Linear, 49, 128, 0, 4608, 8363},
        PitchCase{"LinearNote61", Mode::Linear, 61, 128, 0, 3840, 16726},
        PitchCase{"LinearTuning0", Mode::Linear, 49, 0, 0, 4672, 7893},
        PitchCase{"LinearTuning255", Mode::Linear, 49, 255, 0, 4545, 8852},
        PitchCase{"LinearRelativeNote", Mode::Linear, 37, 128, 12, 4608, 8363},
        PitchCase{"LinearLowestNote", Mode::Linear, 1, 128, 0, 7680, 522},
        PitchCase{"AmigaNote61", Mode::Amiga, 61, 8363, 0, 1712, 8363},
        PitchCase{"AmigaNote1", Mode::Amiga, 1, 8363, 0, 54784, 261},
        PitchCase{"AmigaTuning0IsUntransposed", Mode::Amiga, 61, 0, 0, 1712, 8363},
        PitchCase{"AmigaTuning8000", Mode::Amiga, 61, 8000, 0, 1789, 8003},
        PitchCase{"FinetuneNote49", Mode::AmigaFinetune, 49, 128, 0, 1705, 8397},
        // A relative note that carries the note below 1 wraps modulo 256: n = 255.
        PitchCase{"LinearRelativeWrap", Mode::Linear, 1, 128, -2,
                  static_cast<uint16_t>(7680 - 254 * 64), 522},
        // Outside the tables the bounds hold: n = 0 takes the first entry, n = 255 the last.
        PitchCase{"AmigaNoteZeroClamps", Mode::Amiga, 1, 8363, -1, 54784, 261},
        PitchCase{"AmigaNoteAboveTableClamps", Mode::Amiga, 1, 8363, -2, 14, 1022675},
        PitchCase{"FinetuneLastColumnClamps", Mode::AmigaFinetune, 12, 0xF0, 0, 431 * 32, 1038}),
    [](const ::testing::TestParamInfo<PitchCase>& caseInfo) {
        // The case name becomes the test name, so each name must be unique and use only identifier
        // characters.
        return std::string(caseInfo.param.name);
    });

TEST_F(PlayerTest, FrequencyFromPeriodAtTheEdges) {
    Load(SongModule(1, 1, 1, LinearMode));
    // In LinearMode both 7680 and 27392 give 522, while period 0 gives 535232 instead of failing.
    EXPECT_EQ(player->FrequencyFromPeriod(7680), 522u);
    EXPECT_EQ(player->FrequencyFromPeriod(27392), 522u);
    EXPECT_EQ(player->FrequencyFromPeriod(0), 535232u);
    // Clearing songFlags switches the loaded player to AmigaMode in place, where period 0 gives
    // frequency 0.
    player->songFlags = 0;  // AmigaMode
    EXPECT_EQ(player->FrequencyFromPeriod(0), 0u);
    EXPECT_EQ(player->FrequencyFromPeriod(1712), 8363u);
}

struct NearestCase {
    uint16_t period;
    uint8_t note;
};

class NearestNotes : public ::testing::TestWithParam<NearestCase> {
protected:
    void SetUp() override { FillPitchTables(); }
};

// 1664 lies midway between 1712 (note 61) and 1616 (note 62), and the tie goes to 62; the cases
// also pin the results at and beyond both ends of the table.
TEST_P(NearestNotes, TiesGoToTheHigherNote) {
    EXPECT_EQ(NearestNote(GetParam().period), GetParam().note);
}

INSTANTIATE_TEST_SUITE_P(Periods, NearestNotes,
                         ::testing::Values(NearestCase{1712, 61}, NearestCase{1664, 62},
                                           NearestCase{1665, 61}, NearestCase{1616, 62},
                                           NearestCase{54785, 0}, NearestCase{54784, 1},
                                           NearestCase{15, 143}, NearestCase{16, 141},
                                           NearestCase{14, 0}, NearestCase{1, 0}));

struct NoteFromPeriodCase {
    const char* name;
    Mode mode;
    uint32_t tuning;
    uint16_t period;
    uint8_t note;
};

class NotesFromPeriods : public PlayerTest,
                         public ::testing::WithParamInterface<NoteFromPeriodCase> {};

TEST_P(NotesFromPeriods, InverseOfThePeriod) {
    const NoteFromPeriodCase& c = GetParam();
    ModuleContent content = SongModule(1, 1, 1, static_cast<uint32_t>(c.mode));
    content.samples[0].tuning = c.tuning;
    Load(content);
    // Gives NoteFromPeriod a current channel playing instrument 1, whose sample carries the tuning
    // under test.
    ChannelState& channel = Select();
    channel.instrument = 1;
    channel.note = 49;
    EXPECT_EQ(player->NoteFromPeriod(c.period), c.note);
}

// With tuning 200 the linear period of note 49 is 4608 - (200 - 128) / 2 = 4572, so 4572 + 20
// still rounds to 49.
INSTANTIATE_TEST_SUITE_P(
    Modes, NotesFromPeriods,
    ::testing::Values(
        NoteFromPeriodCase{"LinearExact", Mode::Linear, 128, 4608, 49},
        // A period between two notes gives the nearest note, an exact tie the lower one.
        NoteFromPeriodCase{"LinearNearestAbove", Mode::Linear, 128, 4608 + 4, 49},
        NoteFromPeriodCase{"LinearNearestBelow", Mode::Linear, 128, 4608 - 31, 49},
        NoteFromPeriodCase{"LinearTieGoesDown", Mode::Linear, 128, 4608 - 32, 49},
        NoteFromPeriodCase{"LinearTieBelowGoesDown", Mode::Linear, 128, 4608 + 32, 48},
        NoteFromPeriodCase{"LinearNextNote", Mode::Linear, 128, 4608 - 33, 50},
        NoteFromPeriodCase{"LinearFinetuned", Mode::Linear, 200, 4572 + 20, 49},
        NoteFromPeriodCase{"FinetuneExact", Mode::AmigaFinetune, 128, 1705, 49},
        // A period no table value matches, as after a slide, gives the nearest note.
        NoteFromPeriodCase{"FinetuneNearestBelow", Mode::AmigaFinetune, 128, 1704, 49},
        NoteFromPeriodCase{"FinetuneNearestAbove", Mode::AmigaFinetune, 128, 1660, 49},
        NoteFromPeriodCase{"FinetuneNearestNext", Mode::AmigaFinetune, 128, 1655, 50},
        NoteFromPeriodCase{"FinetuneZero", Mode::AmigaFinetune, 128, 0, 0},
        NoteFromPeriodCase{"AmigaNearest", Mode::Amiga, 8363, 1700, 61},
        NoteFromPeriodCase{"AmigaTieGoesUp", Mode::Amiga, 8363, 1664, 62},
        NoteFromPeriodCase{"AmigaZero", Mode::Amiga, 8363, 0, 0}),
    [](const ::testing::TestParamInfo<NoteFromPeriodCase>& caseInfo) {
        return std::string(caseInfo.param.name);
    });

// NoteFromPeriod undoes PeriodFromNote in every mode, relative note and tuning included.
TEST_F(PlayerTest, NoteFromPeriodIsTheInverseOfPeriodFromNote) {
    struct Case {
        Mode mode;
        uint32_t tuning;
    };
    // Amiga tunings 0 and 8363 both leave the table unscaled; 8000 and 8757 scale it in opposite
    // directions.
    const Case cases[] = {{Mode::Linear, 128},        {Mode::Linear, 200},
                          {Mode::Amiga, 8363},        {Mode::Amiga, 0},
                          {Mode::Amiga, 8000},        {Mode::Amiga, 8757},
                          {Mode::AmigaFinetune, 128}, {Mode::AmigaFinetune, 0x30}};
    for (const Case& c : cases) {
        for (int8_t relativeNote : {-12, -1, 5, 12}) {
            ModuleContent content = SongModule(1, 1, 1, static_cast<uint32_t>(c.mode));
            content.samples[0].tuning = c.tuning;
            content.samples[0].relativeNote = relativeNote;
            // Each pass rebuilds the whole chain, so the player sees the new tuning and relative
            // note only through a fresh Load, and Unload clears it before the next pass.
            Load(content);
            ChannelState& channel = Select();
            channel.instrument = 1;
            channel.note = 49;
            for (uint8_t note : {13, 37, 49, 61, 90, 100}) {
                uint16_t period = player->PeriodFromNote(note, 1);
                // The unary plus prints the notes as numbers rather than characters when the check
                // fails.
                EXPECT_EQ(+player->NoteFromPeriod(period), +note)
                    << "mode " << static_cast<uint32_t>(c.mode) << ", tuning " << c.tuning
                    << ", relative note " << static_cast<int>(relativeNote) << ", period "
                    << period;
            }
            Unload();
        }
    }
}

// An arpeggio after a slide steps from the note nearest to the slid period, in every mode: 49
// after 4608 + 4 in LinearMode (not 48, almost a semitone lower), after 1705 - 4 in
// AmigaFinetuneMode (not note 0) and after 1712 + 4 in AmigaMode.
TEST_F(PlayerTest, ArpeggioAfterASlideStepsFromTheNearestNote) {
    struct Case {
        uint32_t songFlags;
        uint32_t tuning;
        EffectCommand slide;
        uint16_t slidPeriod;
    };
    // The AmigaMode case uses note 61 because that note sits at period 1712.
    const Case cases[] = {{LinearMode, 128, EffectCommand::PortamentoDown, 4612},
                          {AmigaFinetuneMode, 128, EffectCommand::PortamentoUp, 1701},
                          {0, 8363, EffectCommand::PortamentoDown, 1716}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.songFlags);
        ModuleContent content = SongModule(1, 4, 1, c.songFlags);
        content.samples[0].tuning = c.tuning;
        // Speed 2 makes Tick(2) play both ticks of row 0, so the slide has acted and the next Tick
        // starts row 1.
        content.initialSpeed = 2;
        const uint8_t note = c.songFlags == 0 ? 61 : 49;
        content.patterns[0].cell(0, 0, 1) = SongCell(1, note, c.slide, 1);
        // Parameter 0x47 has steps of 4 and 7 semitones; only steps 0 and 1 are checked.
        content.patterns[0].cell(1, 0, 1) = SongCell(0, 0, EffectCommand::Arpeggio, 0x47);
        Load(content);
        Tick(2);
        EXPECT_EQ(Channel().period, c.slidPeriod);
        Tick();
        EXPECT_EQ(Channel().arpeggioBaseNote, note);
        ASSERT_NE(Channel().voice, nullptr);
        // Step 0 plays the base note, step 1 four semitones above it.
        EXPECT_EQ(Channel().voice->frequency,
                  player->FrequencyFromPeriod(player->PeriodFromNote(note, 1)));
        Tick();
        EXPECT_EQ(Channel().voice->frequency,
                  player->FrequencyFromPeriod(player->PeriodFromNote(note + 4, 1)));
        Unload();
    }
}

struct SlideCase {
    const char* name;
    uint32_t songFlags;
    bool down;
    uint16_t from;
    uint16_t amount;
    uint16_t to;
};

class PeriodSlides : public PlayerTest, public ::testing::WithParamInterface<SlideCase> {};

TEST_P(PeriodSlides, StayWithinTheLimits) {
    const SlideCase& c = GetParam();
    Load(SongModule(1, 1, 1, c.songFlags));
    ChannelState& channel = Select();
    // The slide acts on the current channel, so the period is written through the reference that
    // Select returned.
    channel.period = c.from;
    if (c.down)
        player->SlidePeriodDown(c.amount);
    else
        player->SlidePeriodUp(c.amount);
    EXPECT_EQ(channel.period, c.to);
    EXPECT_EQ(channel.frequency, player->FrequencyFromPeriod(c.to));
}

// AmigaLimits holds periods between 453 and 6848; without it they stay between 14 and 27392, and
// LinearMode may pass 7680.
INSTANTIATE_TEST_SUITE_P(
    Limits, PeriodSlides,
    ::testing::Values(SlideCase{"DownAmigaLimits", AmigaLimits, true, 500, 100, 453},
                      SlideCase{"DownWide", 0, true, 500, 100, 400},
                      SlideCase{"DownWideFloor", 0, true, 50, 100, 14},
                      SlideCase{"UpAmigaLimits", AmigaLimits, false, 6800, 100, 6848},
                      SlideCase{"UpWide", 0, false, 27300, 100, 27392},
                      SlideCase{"UpLinearAbove7680", LinearMode, false, 7650, 100, 7750}),
    [](const ::testing::TestParamInfo<SlideCase>& caseInfo) {
        return std::string(caseInfo.param.name);
    });

TEST_F(PlayerTest, SetChannelFrequencySendsToTheVoiceAndKeepsThePeriod) {
    ModuleContent content = SongModule(1, 1, 1, LinearMode);
    content.patterns[0].cell(0, 0, 1) = SongCell(1, 49);
    Load(content);
    Tick();
    ChannelState& channel = Select();
    ASSERT_NE(channel.voice, nullptr);
    EXPECT_EQ(channel.voice->frequency, 8363u);
    // 3840 is a period: the voice gets its frequency, 16726, while channel.period keeps 4608 from
    // the note.
    player->SetChannelFrequency(3840);
    EXPECT_EQ(channel.period, 4608);
    EXPECT_EQ(channel.frequency, 16726u);
    EXPECT_EQ(channel.voice->frequency, 16726u);
}

// Loading a module fills the computed tables, so that nothing fills them while a song plays.
TEST_F(PlayerTest, LoadFillsThePitchTables) {
    // Zeroing the shared tables through const_cast makes the check fail unless load fills them
    // again.
    const_cast<PeriodTableArray&>(PeriodTable()).fill(0);
    const_cast<LinearFrequencyTableArray&>(LinearFrequencyTable()).fill(0);
    Load(SongModule());
    EXPECT_EQ(PeriodTable(), BuildPeriodTable());
    EXPECT_EQ(LinearFrequencyTable(), BuildLinearFrequencyTable());
}

class PitchTables : public ::testing::Test {
protected:
    void SetUp() override { FillPitchTables(); }
};

TEST_F(PitchTables, LinearFrequencyTableFollowsItsDefinition) {
    for (uint32_t i = 0; i < LinearFrequencyTableSize; ++i) {
        // Entry i is 16726 * 2^(i / 768) plus 0.001, floored; the checks on entries 188 and 703
        // pin two values independently of this formula.
        long double exact = 16726.0L * std::exp2(static_cast<long double>(i) / 768.0L) + 0.001L;
        EXPECT_EQ(LinearFrequencyTable()[i], static_cast<uint16_t>(std::floor(exact)))
            << "entry " << i;
    }
    EXPECT_EQ(LinearFrequencyTable()[188], 19819);
    EXPECT_EQ(LinearFrequencyTable()[703], 31546);
}

// The player computes these tables at load; its run-time arithmetic must give the values the
// compiler computes from the same definitions.
TEST_F(PitchTables, ComputedTablesEqualTheCompiledOnes) {
    // constexpr forces these builds to run at compile time, so the loop compares the run-time fill
    // against compile-time arithmetic.
    constexpr LinearFrequencyTableArray linear = BuildLinearFrequencyTable();
    constexpr PeriodTableArray periods = BuildPeriodTable();
    for (uint32_t i = 0; i < LinearFrequencyTableSize; ++i)
        EXPECT_EQ(LinearFrequencyTable()[i], linear[i]) << "entry " << i;
    for (uint32_t k = 0; k < PeriodTableSize; ++k)
        EXPECT_EQ(PeriodTable()[k], periods[k]) << "entry " << k;
}

TEST_F(PitchTables, PeriodTableHalvesEachOctave) {
    EXPECT_EQ(PeriodTable()[0], 54784);
    EXPECT_EQ(PeriodTable()[60], 1712);
    EXPECT_EQ(PeriodTable()[143], 14);
    // Each entry is the one an octave below it shifted right by one, which rounds down, and no
    // entry exceeds the one before it.
    for (uint32_t k = 12; k < PeriodTableSize; ++k)
        EXPECT_EQ(PeriodTable()[k], PeriodTable()[k - 12] >> 1) << k;
    for (uint32_t k = 1; k < PeriodTableSize; ++k)
        EXPECT_LE(PeriodTable()[k], PeriodTable()[k - 1]) << k;
}

TEST_F(PitchTables, FinetuneTablesRunDownInPitchOrder) {
    // The finetune periods must fall strictly, with no equal neighbours, so that a nearest-period
    // search over them has one answer.
    EXPECT_EQ(FinetunePeriodTable[8], 1712 * 16);  // semitone 0 without finetune: note 49's octave
    for (uint32_t i = 1; i < FinetunePeriodTableSize; ++i)
        EXPECT_LT(FinetunePeriodTable[i], FinetunePeriodTable[i - 1]) << i;
    EXPECT_EQ(FinetuneRateTable[0], 8363);
    EXPECT_EQ(FinetuneRateTable[8], 7895);
}

}  // namespace
