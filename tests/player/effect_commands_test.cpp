// The effect commands that act on one channel: pitch, volume, panning and note commands.
#include <string>

#include "player/effect_table.h"
#include "player/pitch_tables.h"
#include "player/sample_info.h"
#include "tests/player/effect_test_fixture.h"

using E = EffectCommand;
using Kind = VoiceLogSoundSystem::Kind;

using EffectCommandsTest = EffectTest;

// The row processing skips numbers without a command; every command has a handler.
TEST(EffectTableLayout, OnlyTheCommandsHaveHandlers) {
    for (uint32_t number = 0; number < 256; ++number) {
        const bool command = (number >= 1 && number <= 40 && number != 25) ||
                             (number >= 96 && number <= 108 && number != 104);
        EXPECT_EQ(FindCommandEntry(static_cast<uint8_t>(number)) != nullptr, command) << number;
    }
}

// The song compiler and the converter set memory bits by command: two commands on one bit would
// remember each other's parameter (commands 31 and 102 share a field, not a bit).
TEST(EffectTableLayout, EachCommandHasItsOwnMemoryBitAndMnemonic) {
    uint32_t seenA = GlobalSlideUpBit | GlobalSlideDownBit;
    uint32_t seenB = 0;
    for (const EffectDescriptor* entry = EffectDescriptorsBegin; entry != EffectDescriptorsEnd;
         ++entry) {
        EXPECT_EQ(FindEffect(entry->mnemonic), entry) << entry->mnemonic;
        if (entry->memory.mask == MemoryMask::None) continue;
        uint32_t& seen = entry->memory.mask == MemoryMask::A ? seenA : seenB;
        EXPECT_EQ(seen & entry->memory.bit, 0u) << entry->mnemonic;
        EXPECT_EQ(entry->memory.bit & (entry->memory.bit - 1), 0u) << entry->mnemonic;  // one bit
        seen |= entry->memory.bit;
    }
    EXPECT_EQ(AllMemoryBits(MemoryMask::A) | GlobalSlideUpBit | GlobalSlideDownBit, seenA);
    EXPECT_EQ(MemoryBits(MemoryMask::B, {E::VolumeSlide, E::Arpeggio, E::SetSpeed}), 0x1u);
}

// Command 10 with 0 and no memory is armed but changes nothing.
TEST_F(EffectCommandsTest, VolumeSlideUpWithZeroIsArmedAndIdle) {
    ModuleContent content = EffectModule();
    content.patterns[0].cell(0, 0, 1) = WithVolume(EffectCell(1, 49, E::VolumeSlideUp, 0), 90);
    Start(content);
    for (int tick = 0; tick < 6; ++tick) {
        Tick();
        EXPECT_EQ(Channel().volumeUpActive, 1);
        EXPECT_EQ(Channel().volume, 90);
    }
}

// Commands 99 and 100: 0xFy a fine slide by y * 4, 0xEy an extra-fine slide by y, both once on
// the row tick; lower values a slide by p * 4 on every effect tick.
TEST_F(EffectCommandsTest, ExtendedPortamentoSlides) {
    struct Case {
        E command;
        uint8_t parameter;
        int afterRowTick;  // period change
        int afterTick1;
    };
    const Case cases[] = {
        {E::PortamentoUpEx, 0xF3, -12, -12}, {E::PortamentoUpEx, 0xE3, -3, -3},
        {E::PortamentoUpEx, 0x20, 0, -128},  {E::PortamentoUpEx, 0xDF, 0, -0xDF * 4},
        {E::PortamentoDownEx, 0xF3, 12, 12}, {E::PortamentoDownEx, 0xE3, 3, 3},
        {E::PortamentoDownEx, 0x20, 0, 128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.parameter));
        ModuleContent content = EffectModule();
        content.patterns[0].cell(0, 0, 1) = EffectCell(1, 49, c.command, c.parameter);
        Start(content);
        Tick();
        EXPECT_EQ(Channel().period - 4608, c.afterRowTick);
        Tick();
        EXPECT_EQ(Channel().period - 4608, c.afterTick1);
        EXPECT_EQ(Channel().frequency, player->FrequencyFromPeriod(Channel().period));
    }
}

// Command 101 picks a running or a fine slide: 0x37 is one fine slide up by 12 on the row tick.
TEST_F(EffectCommandsTest, VolumeSlideExChoosesBySlideKind) {
    struct Case {
        uint8_t parameter;
        int afterRowTick;  // volume change from 100
        int afterTick1;
    };
    const Case cases[] = {
        {0x37, 12, 12}, {0x0F, 0, -60},   {0xF0, 0, 60}, {0xFF, 60, 60},
        {0x05, 0, -20}, {0xF5, -20, -20}, {0x30, 0, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.parameter));
        ModuleContent content = EffectModule();
        content.patterns[0].cell(0, 0, 1) =
            WithVolume(EffectCell(1, 49, E::VolumeSlideEx, c.parameter), 100);
        Start(content);
        Tick();
        EXPECT_EQ(Channel().volume - 100, c.afterRowTick);
        Tick();
        EXPECT_EQ(Channel().volume - 100, c.afterTick1);
    }
}

// Commands 9, 12, 13 and 14 act at once.
TEST_F(EffectCommandsTest, ImmediateVolumeCommands) {
    struct Case {
        E command;
        uint8_t parameter;
        uint8_t volume;
        uint8_t globalVolume;
    };
    const Case cases[] = {
        {E::SetVolumeCommand, 33, 33, 255}, {E::FineVolumeUp, 10, 140, 255},
        {E::FineVolumeUp, 63, 255, 255},    {E::FineVolumeDown, 10, 60, 255},
        {E::FineVolumeDown, 40, 0, 255},    {E::SetGlobalVolume, 64, 100, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.command));
        ModuleContent content = EffectModule();
        content.patterns[0].cell(0, 0, 1) =
            WithVolume(EffectCell(1, 49, c.command, c.parameter), 100);
        Start(content);
        Tick();
        EXPECT_EQ(Channel().volume, c.volume);
        EXPECT_EQ(player->globalVolume, c.globalVolume);
    }
}

// Commands 28, 29 and 30 set the panning, also for an instrument without panning envelope.
TEST_F(EffectCommandsTest, PanningCommands) {
    struct Case {
        E command;
        uint32_t songFlags;
        uint8_t parameter;
        int8_t pan;
    };
    const Case cases[] = {
        {E::SetPanning, 0, 0x40, 0},
        {E::SetPanning, 0, 0x00, -127},
        {E::SetPanning, 0, 0x7F, 127},
        {E::SetPanning, 0, 0x80, 127},
        {E::SetPanning, 0, 0xFF, -127},
        {E::SetPanning, 0, 0x20, -64},
        {E::SetPanning, 0, 0xA0, 62},
        {E::SetPanning, CentredPanningCommand, 0x80, 0},
        {E::SetPanning, CentredPanningCommand, 0x00, -127},
        {E::SetPanning, CentredPanningCommand, 0xFF, 127},
        {E::SetPanning, CentredPanningCommand, 0x90, 16},
        {E::PanningPosition, 0, 0, -127},
        {E::PanningPosition, 0, 7, -8},
        {E::PanningPosition, 0, 15, 127},
        {E::PanningPosition, 0, 200, 127},  // held to the last entry
        {E::PanningSignedPosition, 0, 0, 9},
        {E::PanningSignedPosition, 0, 8, -127},
        {E::PanningSignedPosition, 0, 15, -8},
        {E::PanningSignedPosition, 0, 16, -8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << static_cast<int>(c.command) << " " << static_cast<int>(c.parameter));
        ModuleContent content = EffectModule();
        content.songFlags |= c.songFlags;
        content.channelDefaults = {50};
        content.patterns[0].cell(0, 0, 1) = EffectCell(1, 49, c.command, c.parameter);
        Start(content);
        Tick();
        EXPECT_EQ(Channel().panning, c.pan);
        EXPECT_EQ(Channel().voice->pan, c.pan);
    }
}

// Command 32 with 0 (memory clear) releases the note at once: an instrument without volume
// envelope drops to 0, unless the cell carries a volume byte. Command 38 does the same.
TEST_F(EffectCommandsTest, KeyOffCommandsOnAnInstrumentWithoutEnvelope) {
    struct Case {
        E command;
        bool cellVolume;
        uint8_t volume;
    };
    for (const Case& c : {Case{E::NoteCut, false, 0}, Case{E::NoteCut, true, 77},
                          Case{E::KeyOffCommand, false, 0}, Case{E::KeyOffCommand, true, 77}}) {
        SCOPED_TRACE(static_cast<int>(c.command));
        ModuleContent content = EffectModule(1, 4, 3);
        content.patterns[0].cell(0, 0, 1) = EffectCell(1, 49);
        PatternCell release = EffectCell(0, 0, c.command, 0);
        content.patterns[0].cell(1, 0, 1) = c.cellVolume ? WithVolume(release, 77) : release;
        Start(content);
        Tick(3);
        ASSERT_EQ(Channel().volume, DefaultSampleVolume);
        Tick();
        EXPECT_EQ(Channel().keyOn, 0);
        EXPECT_EQ(Channel().volume, c.volume);
        EXPECT_EQ(Channel().cutTick, 0);
    }
}

// Command 33 with 2: the note starts on tick 2 with the sample's default volume or the cell's
// volume byte; a cell without a note delays the note now sounding. A delay of 0 or one not below
// the speed never sounds.
TEST_F(EffectCommandsTest, NoteDelayStartsOnItsTick) {
    struct Case {
        PatternCell cell;
        const char* starts;  // per tick of row 1: S where a voice starts
        uint8_t volume;
        uint8_t note;
    };
    const Case cases[] = {
        {EffectCell(1, 61, E::NoteDelay, 2), "..S...", DefaultSampleVolume, 61},
        {WithVolume(EffectCell(1, 61, E::NoteDelay, 2), 77), "..S...", 77, 61},
        {EffectCell(0, 61, E::NoteDelay, 4), "....S.", 40, 61},
        {EffectCell(0, 0, E::NoteDelay, 1), ".S....", 40, 49},
        {WithVolume(EffectCell(0, 0, E::NoteDelay, 3), 20), "...S..", 20, 49},
        {EffectCell(1, 61, E::NoteDelay, 0), "......", 40, 49},
        {EffectCell(1, 61, E::NoteDelay, 6), "......", 40, 49},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.starts);
        ModuleContent content = EffectModule(1, 4, 6);
        content.patterns[0].cell(0, 0, 1) = WithVolume(EffectCell(1, 49), 40);
        content.patterns[0].cell(1, 0, 1) = c.cell;
        Start(content);
        Tick(6);
        std::string starts;
        for (int tick = 0; tick < 6; ++tick) {
            size_t before = sound->Count(Kind::Start);
            Tick();
            starts += sound->Count(Kind::Start) > before ? 'S' : '.';
        }
        EXPECT_EQ(starts, c.starts);
        EXPECT_EQ(Channel().volume, c.volume);
        EXPECT_EQ(Channel().note, c.note);
    }
}

// A note delay on a channel that has nothing to delay arms nothing.
TEST_F(EffectCommandsTest, NoteDelayWithoutANoteArmsNothing) {
    ModuleContent content = EffectModule();
    content.patterns[0].cell(0, 0, 1) = EffectCell(0, 0, E::NoteDelay, 2);
    content.patterns[0].cell(1, 0, 1) =
        EffectCell(0, 61, E::NoteDelay, 2);  // no instrument anywhere
    Start(content);
    Tick();
    EXPECT_EQ(Channel().delayActive, 0);
    Tick(6);
    EXPECT_EQ(Channel().delayActive, 0);
    Tick(5);
    EXPECT_EQ(sound->Count(Kind::Start), 0u);
}

// Commands 24 and 34 start the voice themselves: 24 at the offset, 34 only with a parameter.
TEST_F(EffectCommandsTest, SampleOffsetAndConditionalTrigger) {
    struct Case {
        PatternCell cell;
        size_t starts;
        uint32_t frame;
    };
    const Case cases[] = {
        {EffectCell(1, 49, E::SampleOffset, 2), 1, 512},
        {EffectCell(1, 49, E::SampleOffset, 0x20), 1, 4095},  // kept inside the sample
        {EffectCell(1, 49, E::ConditionalTrigger, 1), 1, 0},
        {EffectCell(1, 49, E::ConditionalTrigger, 0), 0, 0},
        {EffectCell(1, 0, E::ConditionalTrigger, 1), 0, 0},
    };
    for (const Case& c : cases) {
        ModuleContent content = EffectModule();
        content.patterns[0].cell(0, 0, 1) = c.cell;
        Start(content);
        Tick();
        ASSERT_EQ(sound->Count(Kind::Start), c.starts);
        if (c.starts != 0) {
            EXPECT_EQ(sound->events.back().frame, c.frame);
        }
    }
}

// Command 36 with 0 keeps the speed; command 37 changes the tempo.
// A note on an empty sample, or on one the sound system refused, is silent: the channel's old
// voice stops and no new one starts, the other channels and the commands that restart or change
// the note go on without a voice.
TEST_F(EffectCommandsTest, NoteOnAnEmptyOrRefusedSampleIsSilent) {
    ModuleSample refused = EffectModule().samples[0];
    refused.rate = VoiceLogSoundSystem::RefusedSampleRate;
    for (const ModuleSample& silent : {ModuleSample::Empty(), refused}) {
        ModuleContent content = EffectModule(2, 4, 3);
        content.samples.push_back(silent);
        content.instruments.push_back(InstrumentForSample(1));
        content.patterns[0].cell(0, 0, 2) = EffectCell(1, 49);
        content.patterns[0].cell(1, 0, 2) = EffectCell(2, 52, E::Vibrato, 0x44, E::Retrigger, 1);
        content.patterns[0].cell(1, 1, 2) = EffectCell(1, 49);
        content.patterns[0].cell(2, 0, 2) = EffectCell(0, 0, E::SampleOffset, 2, E::NoteDelay, 1);
        Start(content);
        EXPECT_EQ(player->sampleInfos[1].sampleHandle == nullptr, silent.rate == refused.rate);
        Tick(3);
        ASSERT_NE(Channel(0).voice, nullptr);
        Tick(3 + 3);  // row 1 and row 2 with their effect ticks
        EXPECT_EQ(Channel(0).voice, nullptr);
        EXPECT_EQ(Channel(0).instrument, 2);
        EXPECT_EQ(Channel(0).note, 52u);
        EXPECT_EQ(Channel(0).period, player->PeriodFromNote(52, 2));
        EXPECT_NE(Channel(1).voice, nullptr);
        EXPECT_EQ(sound->Count(Kind::Start), 2u);
        EXPECT_EQ(sound->Count(Kind::Stop), 1u);
    }
}

TEST_F(EffectCommandsTest, SpeedAndTempo) {
    ModuleContent content = EffectModule(1, 8, 6);
    content.patterns[0].cell(0, 0, 1) = EffectCell(1, 49, E::SetSpeed, 0, E::SetTempo, 150);
    content.patterns[0].cell(1, 0, 1) = EffectCell(0, 0, E::SetSpeed, 3);
    Start(content);
    Tick();
    EXPECT_EQ(player->speed, 6);
    EXPECT_EQ(player->tempo, 150);
    Tick(6);
    EXPECT_EQ(player->speed, 3);
    EXPECT_EQ(player->currentRow, 1);
    Tick(3);
    EXPECT_EQ(player->currentRow, 2);
}

// Command 27 sets the tuning of the played sample by pitch mode and sounds the note with it;
// the channel's period stays.
TEST_F(EffectCommandsTest, SetFinetuneByPitchMode) {
    struct Case {
        uint32_t songFlags;
        uint32_t initialTuning;
        uint8_t parameter;
        uint32_t tuning;
    };
    const Case cases[] = {
        {LinearMode, 128, 0x7F, 255},         {LinearMode, 128, 0x80, 0},
        {LinearMode, 128, 0xFF, 127},         {0, 8363, 3, 8529},
        {0, 8363, 20, FinetuneRateTable[15]}, {AmigaFinetuneMode, 128, 5, 128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.songFlags << " " << static_cast<int>(c.parameter));
        ModuleContent content = EffectModule();
        content.songFlags = c.songFlags;
        content.samples[0].tuning = c.initialTuning;
        content.patterns[0].cell(0, 0, 1) = EffectCell(1, 49);
        content.patterns[0].cell(1, 0, 1) = EffectCell(0, 0, E::SetFinetune, c.parameter);
        Start(content);
        Tick(6);
        const uint16_t period = Channel().period;
        Tick();
        EXPECT_EQ(player->sampleInfos[0].tuning, c.tuning);
        EXPECT_EQ(Channel().period, period);
        EXPECT_EQ(Channel().frequency, player->FrequencyFromPeriod(player->PeriodFromNote(49, 1)));
    }
}

// The tone portamento target rule: a cell without a note keeps the target; without any target
// or instrument nothing is armed; a target equal to the period arms nothing.
TEST_F(EffectCommandsTest, TonePortamentoTargetRule) {
    struct Case {
        PatternCell first;
        PatternCell second;
        uint8_t active;
        uint16_t target;
    };
    const Case cases[] = {
        {EffectCell(1, 49), EffectCell(0, 0, E::TonePortamento, 4), 0, 0},
        {EffectCell(1, 49), EffectCell(0, 49, E::TonePortamento, 4), 0, 4608},
        {EffectCell(1, 49), EffectCell(0, 51, E::TonePortamento, 4), 1, 4480},
        {EffectCell(1, 49), EffectCell(0, 40, E::PortamentoVolumeSlide, 1), 1, LinearPeriod(40)},
        {EffectCell(0, 0), EffectCell(0, 51, E::TonePortamento, 4), 0, 0},
    };
    for (const Case& c : cases) {
        ModuleContent content = EffectModule(1, 4, 2);
        content.memoryMaskA = 0x8;  // command 4 recalls 4 * 4 for command 98
        content.patterns[0].cell(0, 0, 1) = EffectCell(0, 0, E::TonePortamento, 4);
        content.patterns[0].cell(1, 0, 1) = c.first;
        content.patterns[0].cell(2, 0, 1) = c.second;
        Start(content);
        Tick(6);  // rows 0 and 1, then row 2 and its effect tick
        EXPECT_EQ(Channel().portamentoActive, c.active);
        EXPECT_EQ(Channel().portamentoTarget, c.target);
        EXPECT_EQ(Channel().portamentoSpeed, 16);
        if (c.active) {
            EXPECT_EQ(Channel().portamentoDirection, c.target < 4608 ? 0xFF : 1);
            EXPECT_EQ(Channel().period, c.target < 4608 ? 4608 - 16 : 4608 + 16);
        }
    }
}

// The vibrato commands keep a running speed or depth for a nibble of 0 and need a period.
TEST_F(EffectCommandsTest, VibratoAndTremoloSettings) {
    ModuleContent content = EffectModule(1, 4, 2);
    content.patterns[0].cell(0, 0, 1) = EffectCell(0, 0, E::Vibrato, 0x35);  // no period yet
    content.patterns[0].cell(1, 0, 1) =
        EffectCell(1, 49, E::Vibrato, 0x35, E::VibratoWaveform, 0x0E);
    content.patterns[0].cell(2, 0, 1) = EffectCell(0, 0, E::FineVibrato, 0x07, E::Tremolo, 0x90);
    content.patterns[0].cell(3, 0, 1) =
        EffectCell(0, 0, E::Vibrato, 0x20, E::TremoloWaveform, 0xFB);
    Start(content);
    Tick();
    EXPECT_EQ(Channel().vibratoActive, 0);
    Tick(2);
    EXPECT_EQ(Channel().vibratoActive, 1);
    EXPECT_EQ(Channel().vibratoSpeed, 3);
    EXPECT_EQ(Channel().vibratoDepth, 20);
    EXPECT_EQ(Channel().vibratoWaveform, 6);
    Tick(2);
    EXPECT_EQ(Channel().vibratoSpeed, 3);
    EXPECT_EQ(Channel().vibratoDepth, 7);
    EXPECT_EQ(Channel().tremoloActive, 1);
    EXPECT_EQ(Channel().tremoloSpeed, 9);
    EXPECT_EQ(Channel().tremoloDepth, 0);
    Tick(2);
    EXPECT_EQ(Channel().vibratoSpeed, 2);
    EXPECT_EQ(Channel().vibratoDepth, 7);
    EXPECT_EQ(Channel().tremoloActive, 0);
    EXPECT_EQ(Channel().tremoloWaveform, 3);
}

// Command 1 needs a note and an instrument.
TEST_F(EffectCommandsTest, ArpeggioNeedsANote) {
    ModuleContent content = EffectModule();
    content.patterns[0].cell(0, 0, 1) = EffectCell(0, 0, E::Arpeggio, 0x47);
    Start(content);
    Tick(3);
    EXPECT_EQ(Channel().arpeggioActive, 0);
    EXPECT_EQ(Channel().frequency, 0u);
}

// Command 35 with songFlags 0x08 keeps the stored on and off times: 0 after the song reset,
// which silences the channel for the row.
TEST_F(EffectCommandsTest, TremorKeepsStoredTimesUnderFlag) {
    ModuleContent content = EffectModule();
    content.songFlags |= TremorKeepsTimes;
    content.patterns[0].cell(0, 0, 1) = EffectCell(1, 49, E::Tremor, 0x21);
    Start(content);
    for (int tick = 0; tick < 6; ++tick) {
        Tick();
        EXPECT_EQ(VoiceVolume(), 0);
    }
    EXPECT_EQ(Channel().tremorOn, 0);
    EXPECT_EQ(Channel().tremorOff, 0);
}
