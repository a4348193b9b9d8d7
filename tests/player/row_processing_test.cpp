/*
 * Tests what a row tick does with each channel's cell. Cells naming an instrument above the count,
 * or notes 144 and 254, are skipped whole. A note needs an instrument before it sets a period and
 * starts a voice. An instrument-only cell resets the volume or replays the note depending on
 * flags. The tests also cover the volume column, tone portamento, sample offset and note delay
 * commands, unknown effect numbers, pattern-delay row repeats and row-time volume slides. Periods
 * follow 7680 − (note − 1) × 64, so note 49 gives 4608 and note 61 gives 3840.
 */
#include "player_fixture.h"

namespace {

constexpr uint8_t SampleDefaultVolume = 200;  // SongModule's sample

struct IgnoredCase {
    const char* name;
    uint16_t instrument;
    uint8_t note;
};

class IgnoredCells : public PlayerTest, public ::testing::WithParamInterface<IgnoredCase> {};

// The ignored cell carries both a volume column and a volume command. Volume staying 0 shows that
// neither ran.
TEST_P(IgnoredCells, ChangeNothingAndRunNoCommand) {
    ModuleContent content = SongModule(1, 4);
    PatternCell cell = SongCellWithVolume(
        SongCell(GetParam().instrument, GetParam().note, EffectCommand::SetVolumeCommand, 33), 99);
    content.patterns[0].cell(0, 0, 1) = cell;
    Load(content);
    Tick();
    const ChannelState& channel = Channel();
    EXPECT_EQ(channel.instrument, 0);
    EXPECT_EQ(channel.note, 0u);
    EXPECT_EQ(channel.volume, 0);
    EXPECT_EQ(channel.voice, nullptr);
    // nextRow is still 1, so the ignored cell did not disturb the row flow.
    EXPECT_EQ(player->nextRow, 1);
}

// The module has only one instrument, so instrument 2 is above the count.
INSTANTIATE_TEST_SUITE_P(Cells, IgnoredCells,
                         ::testing::Values(IgnoredCase{"InstrumentAboveCount", 2, 49},
                                           IgnoredCase{"Note144", 1, 144},
                                           IgnoredCase{"Note254", 1, 254}),
                         [](const ::testing::TestParamInfo<IgnoredCase>& caseInfo) {
                             return std::string(caseInfo.param.name);
                         });

TEST_F(PlayerTest, AnIgnoredCellLeavesTheOtherChannelsAlone) {
    ModuleContent content = SongModule(2, 4);
    content.patterns[0].cell(0, 0, 2) = SongCell(1, 200);
    content.patterns[0].cell(0, 1, 2) = SongCell(1, 49);
    Load(content);
    Tick();
    EXPECT_EQ(Channel(0).voice, nullptr);
    EXPECT_NE(Channel(1).voice, nullptr);
    EXPECT_EQ(Channel(1).note, 49u);
    // The cell pointer moved two cells past the pattern start: both of row 0's cells were
    // consumed, including the ignored one.
    EXPECT_EQ(player->cellPtr, player->PatternStartOfOrder(0) + 2);
}

TEST_F(PlayerTest, ANoteWithoutInstrumentOnAFreshChannelStartsNothing) {
    ModuleContent content = SongModule(1, 4);
    content.patterns[0].cell(0, 0, 1) = SongCell(0, 49);
    Load(content);
    Tick();
    // The note is stored, but with no instrument there is no period and no voice.
    EXPECT_EQ(Channel().note, 49u);
    EXPECT_EQ(Channel().period, 0);
    EXPECT_EQ(Channel().voice, nullptr);
}

TEST_F(PlayerTest, ANoteStartsAVoiceWithTheChannelsPitchVolumeAndPanning) {
    ModuleContent content = SongModule(1, 4);
    content.channelDefaults = {-50};
    content.patterns[0].cell(0, 0, 1) = SongCell(1, 61);
    Load(content);
    Tick();
    const ChannelState& channel = Channel();
    ASSERT_NE(channel.voice, nullptr);
    EXPECT_EQ(channel.instrument, 1);
    // Note 61 gives 7680 − 60 × 64 = 3840. That is 768 below note 49's 4608, an octave, so the
    // frequency doubles from 8363 to 16726.
    EXPECT_EQ(channel.period, 3840);
    EXPECT_EQ(channel.frequency, 16726u);
    EXPECT_EQ(channel.volume, SampleDefaultVolume);
    EXPECT_EQ(channel.keyOn, 1);
    EXPECT_EQ(channel.fadeVolume, 0x8000);
    EXPECT_EQ(channel.voice->frequency, 16726u);
    // The voice takes the channel default panning of −50.
    EXPECT_EQ(channel.voice->pan, -50);
    EXPECT_EQ(channel.voice->volume, 197);  // 200 through the volume chain
    EXPECT_NE(channel.voice->flags & VoicePlaying, 0u);
}

struct InstrumentAloneCase {
    const char* name;
    uint32_t instrumentFlags;
    bool cellVolume;
    uint8_t volume;
    bool newVoice;
};

class InstrumentAlone : public PlayerTest,
                        public ::testing::WithParamInterface<InstrumentAloneCase> {};

TEST_P(InstrumentAlone, ResetsTheVolumeOrReplaysTheNote) {
    const InstrumentAloneCase& c = GetParam();
    ModuleContent content = SongModule(1, 4);
    content.instrumentFlags = c.instrumentFlags;
    content.patterns[0].cell(0, 0, 1) = SongCell(1, 49, EffectCommand::SetVolumeCommand, 40);
    PatternCell alone = SongCell(1, 0);
    if (c.cellVolume) alone = SongCellWithVolume(alone, 90);
    content.patterns[0].cell(1, 0, 1) = alone;
    Load(content);
    Tick(6);
    ASSERT_EQ(Channel().volume, 40);
    Voice* voice = Channel().voice;
    ASSERT_NE(voice, nullptr);
    // Detune the running note: only a replay computes its pitch anew.
    Select().period = 1000;
    player->SetChannelFrequency(1000);
    player->currentChannel = nullptr;
    Tick();
    EXPECT_EQ(Channel().volume, c.volume);
    EXPECT_EQ(Channel().note, 49u);
    ASSERT_NE(Channel().voice, nullptr);
    // Every case ends with one voice allocated, including the ones where the note is replayed.
    EXPECT_EQ(sound->allocatedVoices, 1);
    if (c.newVoice) {
        EXPECT_EQ(player->cellNote, 49);  // the last note, replayed
        EXPECT_EQ(Channel().period, 4608);
        EXPECT_EQ(Channel().voice->frequency, 8363u);
    } else {
        EXPECT_EQ(player->cellNote, 0);
        EXPECT_EQ(Channel().voice, voice);
        EXPECT_EQ(Channel().period, 1000);
    }
}

// Without flags the volume resets to the sample default of 200. InstrumentKeepsVolume keeps 40,
// and a volume column of 90 overrides both. InstrumentReplaysNote restarts note 49, so the period
// returns to 4608 and the frequency to 8363.
INSTANTIATE_TEST_SUITE_P(
    Flags, InstrumentAlone,
    ::testing::Values(
        InstrumentAloneCase{"ResetsToDefault", 0, false, SampleDefaultVolume, false},
        InstrumentAloneCase{"Bit0KeepsVolume", InstrumentKeepsVolume, false, 40, false},
        InstrumentAloneCase{"VolumeColumnWins", 0, true, 90, false},
        InstrumentAloneCase{"Bit1Replays", InstrumentReplaysNote, false, SampleDefaultVolume, true},
        InstrumentAloneCase{"Bits0And1", InstrumentKeepsVolume | InstrumentReplaysNote, false, 40,
                            true}),
    [](const ::testing::TestParamInfo<InstrumentAloneCase>& caseInfo) {
        return std::string(caseInfo.param.name);
    });

// An instrument alone on a channel that has had no note (a fresh channel, or one the song's
// restart cleared) takes the default volume of the sample of its first mapped note, so that a
// note-only cell after it sounds, although that note maps to another sample.
TEST_F(PlayerTest, InstrumentAloneBeforeAnyNoteTakesTheFirstMappedSample) {
    ModuleContent content = SongModule(1, 2);
    content.initialSpeed = 1;
    content.samples.push_back(ConstantSample(32, 128, 90));
    // Notes from 48 up map to the second sample, while the notes below keep sample 0. The first
    // mapped note is therefore sample 0, with default volume 200, even though note 49 plays sample
    // 1.
    for (uint32_t n = 48; n < InstrumentMapNotes; ++n) content.instruments[0].sampleMap[n] = 1;
    content.patterns[0].cell(0, 0, 1) = SongCell(1, 0);
    content.patterns[0].cell(1, 0, 1) = SongCell(0, 49);
    Load(content);
    for (int pass = 0; pass < 2; ++pass) {  // the second pass follows the song's restart
        SCOPED_TRACE(pass);
        Tick();
        EXPECT_EQ(Channel().note, 0u);
        EXPECT_EQ(Channel().volume, SampleDefaultVolume);
        Tick();
        ASSERT_NE(Channel().voice, nullptr);
        EXPECT_EQ(Channel().voice->sample, player->sampleInfos[1].sampleHandle);
        EXPECT_GT(Channel().voice->volume, 0);
    }
}

TEST_F(PlayerTest, InstrumentAloneWithTonePortamentoDoesNotReplay) {
    ModuleContent content = SongModule(1, 4);
    content.instrumentFlags = InstrumentReplaysNote;
    content.patterns[0].cell(0, 0, 1) = SongCell(1, 49);
    content.patterns[0].cell(1, 0, 1) = SongCell(1, 0, EffectCommand::TonePortamento, 1);
    Load(content);
    Tick(6);
    Voice* voice = Channel().voice;
    Tick();
    EXPECT_EQ(Channel().voice, voice);
    // Tone portamento on the cell stops InstrumentReplaysNote from replaying the note.
    EXPECT_EQ(player->cellNote, 0);
}

TEST_F(PlayerTest, VolumeColumnBeatsTheDefaultVolumeWithANote) {
    ModuleContent content = SongModule(1, 4);
    content.patterns[0].cell(0, 0, 1) = SongCellWithVolume(SongCell(1, 49), 64);
    Load(content);
    Tick();
    EXPECT_EQ(Channel().volume, 64);
    // The volume column's 64 goes through the volume chain to give the voice 63.
    EXPECT_EQ(Channel().voice->volume, 63);
}

TEST_F(PlayerTest, TonePortamentoKeepsTheVoiceAndPeriod) {
    ModuleContent content = SongModule(1, 4);
    content.patterns[0].cell(0, 0, 1) = SongCell(1, 49);
    content.patterns[0].cell(1, 0, 1) =
        SongCell(1, 61, EffectCommand(0), 0, EffectCommand::TonePortamento, 8);
    Load(content);
    Tick(6);
    Voice* voice = Channel().voice;
    Tick();
    EXPECT_EQ(Channel().voice, voice);
    EXPECT_EQ(Channel().note, 61u);
    // The period stays at note 49's 4608, and note 61's 3840 becomes only the portamento target.
    EXPECT_EQ(Channel().period, 4608);
    EXPECT_EQ(Channel().portamentoTarget, 3840);
}

TEST_F(PlayerTest, ANewNoteWithoutPortamentoClearsTheTarget) {
    ModuleContent content = SongModule(1, 4);
    content.patterns[0].cell(0, 0, 1) = SongCell(1, 49);
    content.patterns[0].cell(1, 0, 1) = SongCell(0, 61, EffectCommand::TonePortamento, 8);
    content.patterns[0].cell(2, 0, 1) = SongCell(0, 50);
    Load(content);
    // Seven ticks play rows 0 and 1, setting a target. Six more ticks reach row 2's note.
    Tick(7);
    ASSERT_NE(Channel().portamentoTarget, 0);
    Tick(6);
    EXPECT_EQ(Channel().portamentoTarget, 0);
    // Note 50 without portamento clears the target and takes its own period at once: 7680 − 49 ×
    // 64 = 4544.
    EXPECT_EQ(Channel().period, 7680 - 49 * 64);
}

TEST_F(PlayerTest, SampleOffsetCommandStartsTheVoiceItself) {
    ModuleContent content = SongModule(1, 4);
    content.patterns[0].cell(0, 0, 1) = SongCell(1, 49, EffectCommand::SampleOffset, 2);
    Load(content);
    Tick();
    ASSERT_NE(Channel().voice, nullptr);
    EXPECT_EQ(Channel().period, 4608);
    // The sample offset command starts the note, so exactly one voice exists.
    EXPECT_EQ(sound->allocatedVoices, 1);  // one voice: row processing started none of its own
}

TEST_F(PlayerTest, NoteDelayLeavesTheNoteColumnsToTheCommand) {
    ModuleContent content = SongModule(1, 4);
    content.patterns[0].cell(0, 0, 1) = SongCell(1, 49, EffectCommand::NoteDelay, 3);
    Load(content);
    Tick();
    EXPECT_EQ(Channel().voice, nullptr);
    EXPECT_EQ(Channel().note, 0u);
    // On the row tick the note columns wait for the delay command: no note is stored and no voice
    // starts.
    EXPECT_EQ(Channel().delayActive, 1);
}

TEST_F(PlayerTest, NoteOffWithNoteDelayIsLeftToTheCommand) {
    ModuleContent content = SongModule(1, 4);
    content.patterns[0].cell(0, 0, 1) = SongCell(1, 49);
    content.patterns[0].cell(1, 0, 1) = SongCell(0, NoteOff, EffectCommand::NoteDelay, 3);
    Load(content);
    Tick(7);
    // The row tick leaves the key down and the volume alone, because the delay command owns the
    // note-off.
    EXPECT_EQ(Channel().keyOn, 1);
    EXPECT_EQ(Channel().volume, SampleDefaultVolume);
}

TEST_F(PlayerTest, UnknownEffectNumbersAreSkipped) {
    ModuleContent content = SongModule(1, 4);
    content.patterns[0].cell(0, 0, 1) =
        SongCell(1, 49, EffectCommand(60), 5, EffectCommand(200), 7);
    Load(content);
    Tick();
    EXPECT_NE(Channel().voice, nullptr);
    // The unknown number is still recorded in cellEffect2 even though nothing runs it.
    EXPECT_EQ(player->cellEffect2, 200);
    EXPECT_EQ(Channel().volume, SampleDefaultVolume);
}

TEST_F(PlayerTest, ARowRepeatSkipsTheNoteColumnsButRunsTheEffects) {
    ModuleContent content = SongModule(1, 4);
    content.initialSpeed = 1;
    content.patterns[0].cell(0, 0, 1) =
        SongCell(1, 49, EffectCommand::PatternDelay, 2, EffectCommand::FineVolumeDown, 1);
    Load(content);
    // At speed 1, PatternDelay 2 makes row 0 play three times. FineVolumeDown 1 takes 4 each time,
    // from 200 to 196, 192 and 188, while the note columns run only the first time, so the same
    // voice keeps sounding.
    Tick();
    Voice* voice = Channel().voice;
    EXPECT_EQ(Channel().volume, SampleDefaultVolume - 4);
    Tick();
    EXPECT_EQ(player->currentRow, 0);
    EXPECT_EQ(Channel().voice, voice);
    EXPECT_EQ(Channel().volume, SampleDefaultVolume - 8);
    Tick();
    EXPECT_EQ(player->currentRow, 0);
    EXPECT_EQ(Channel().volume, SampleDefaultVolume - 12);
    Tick();
    // The fourth tick finally moves on to row 1.
    EXPECT_EQ(player->currentRow, 1);
}

TEST_F(PlayerTest, RowTimeVolumeSlidesActOnceAfterTheCells) {
    ModuleContent content = SongModule(1, 4, 1, LinearMode | RowTimeVolumeSlides);
    content.patterns[0].cell(0, 0, 1) = SongCell(1, 49, EffectCommand::VolumeSlideDown, 2);
    Load(content);
    Tick();
    // With RowTimeVolumeSlides, the slide parameter 2 acts once on the row tick, lowering 200 to
    // 192.
    EXPECT_EQ(Channel().volume, SampleDefaultVolume - 8);
}

}  // namespace
