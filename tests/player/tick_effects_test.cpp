// The per-tick effects, played through rows of small modules tick by tick.
#include <string>

#include "player/waveform_tables.h"
#include "tests/player/effect_test_fixture.h"

using E = EffectCommand;

namespace {

// Voice volume for a channel volume t with everything else at full: (255 * 0x8000 * t) >> 16,
// then (a * 255 * 255) >> 23.
constexpr int FullChainVolume(uint32_t t) {
    return static_cast<int>(((255u * 0x8000u * t) >> 16) * 255u * 255u >> 23);
}

static_assert(FullChainVolume(255) == 252, "the chain at full gives 252");

}  // namespace

using TickEffectsTest = EffectTest;

// Speed 1 makes every tick a row tick: the slides a row arms never step, except the volume
// slides that songFlags 0x02 also runs on the row tick.
TEST_F(TickEffectsTest, SpeedOneRunsNoTickEffects) {
    struct Case {
        uint32_t songFlags;
        uint8_t volumeAfterFourRows;
    };
    for (const Case& c : {Case{0, 100}, Case{RowTimeVolumeSlides, 100 + 3 * 8}}) {
        SCOPED_TRACE(c.songFlags);
        ModuleContent content = EffectModule(1, 8, 1);
        content.songFlags |= c.songFlags;
        content.patterns[0].cell(0, 0, 1) =
            WithVolume(EffectCell(1, 49, E::PortamentoUp, 0x10), 100);
        for (uint32_t row = 1; row < 4; ++row)
            content.patterns[0].cell(row, 0, 1) =
                EffectCell(0, 0, E::VolumeSlideUp, 2, E::PortamentoUp, 0x10);
        Start(content);
        Tick(4);
        EXPECT_EQ(Channel().period, LinearPeriod(49));
        EXPECT_EQ(Channel().volume, c.volumeAfterFourRows);
    }
}

// First 4, second 7 on note 49: the row tick sounds 49, the following ticks 53, 56, 49, 53, 56;
// the stored period never moves and a row without the command restores the plain pitch.
TEST_F(TickEffectsTest, ArpeggioCyclesThroughThreeNotes) {
    ModuleContent content = EffectModule();
    content.patterns[0].cell(0, 0, 1) = EffectCell(1, 49, E::Arpeggio, 0x47);
    Start(content);
    const uint8_t expected[] = {49, 53, 56, 49, 53, 56};
    for (int tick = 0; tick < 6; ++tick) {
        Tick();
        EXPECT_EQ(Channel().frequency, player->FrequencyFromPeriod(LinearPeriod(expected[tick])))
            << "tick " << tick;
        EXPECT_EQ(Channel().voice->frequency, Channel().frequency);
        EXPECT_EQ(Channel().period, LinearPeriod(49));
    }
    Tick();  // row 1 holds no arpeggio
    EXPECT_EQ(Channel().arpeggioActive, 0);
    EXPECT_EQ(Channel().frequency, 8363u);
}

// Speed 16 * 4 = 64 from period 4608 (note 49, tuning 128) toward 4000 (note 58 on a sample tuned
// 192): ten steps, the last one stopping at the target, then the portamento ends itself.
TEST_F(TickEffectsTest, TonePortamentoStopsAtTarget) {
    ModuleContent content = EffectModule(1, 4, 12);
    content.instruments.push_back(InstrumentForSample(1));
    ModuleSample tuned = content.samples[0];
    tuned.tuning = 192;
    content.samples.push_back(tuned);
    content.patterns[0].cell(0, 0, 1) = EffectCell(1, 49);
    content.patterns[0].cell(1, 0, 1) = EffectCell(2, 58, E::TonePortamento, 16);
    Start(content);
    Tick(12);
    ASSERT_EQ(Channel().period, 4608);
    Tick();  // row 1: the target is set, no new voice starts
    EXPECT_EQ(Channel().portamentoTarget, 4000);
    EXPECT_EQ(Channel().portamentoDirection, 0xFF);
    EXPECT_EQ(sound->Count(VoiceLogSoundSystem::Kind::Start), 1u);
    const uint16_t expected[] = {4544, 4480, 4416, 4352, 4288, 4224, 4160, 4096, 4032, 4000};
    for (uint16_t period : expected) {
        Tick();
        EXPECT_EQ(Channel().period, period);
        EXPECT_EQ(Channel().frequency, player->FrequencyFromPeriod(period));
    }
    EXPECT_EQ(Channel().portamentoActive, 1);
    Tick();
    EXPECT_EQ(Channel().portamentoActive, 0);
    EXPECT_EQ(Channel().period, 4000);
}

// With glissando the frequency follows the note nearest to the sliding period, an exact tie
// going to the lower note: 24 per tick from 4608 toward note 51 (4480).
TEST_F(TickEffectsTest, GlissandoSoundsSemitoneSteps) {
    ModuleContent content = EffectModule(1, 4, 8);
    content.patterns[0].cell(0, 0, 1) = EffectCell(1, 49, E::GlissandoControl, 1);
    content.patterns[0].cell(1, 0, 1) = EffectCell(0, 51, E::TonePortamento, 6);
    Start(content);
    Tick(8 + 1);  // row 0, then the row tick of row 1
    const struct {
        uint16_t period;
        uint8_t note;
    } steps[] = {{4584, 49}, {4560, 50}, {4536, 50}, {4512, 50}, {4488, 51}, {4480, 51}};
    for (const auto& step : steps) {
        Tick();
        EXPECT_EQ(Channel().period, step.period);
        EXPECT_EQ(Channel().frequency, player->FrequencyFromPeriod(LinearPeriod(step.note)))
            << step.period;
    }
}

// Sine, depth 8 * 4 = 32, speed 16: position 16 gives +63, position 48 gives -64 (the shift
// rounds toward minus infinity); the stored period stays.
TEST_F(TickEffectsTest, VibratoDeltaFollowsTheSine) {
    ModuleContent content = EffectModule();
    content.patterns[0].cell(0, 0, 1) = EffectCell(1, 49, E::Vibrato, 0x08, E::SetVibratoSpeed, 16);
    Start(content);
    Tick();
    const int expectedDelta[] = {0, 63, 0, -64, 0};
    for (int delta : expectedDelta) {
        Tick();
        EXPECT_EQ(Channel().frequency,
                  player->FrequencyFromPeriod(static_cast<uint16_t>(4608 + delta)));
        EXPECT_EQ(Channel().period, 4608);
    }
}

// Square, depth 15 * 4 = 60, speed 10: position 40 on tick 5 gives -127 * 60 >> 5 = -239, so
// a channel volume of 239 counts as 0 and 255 as 16; the next row without tremolo restores it.
TEST_F(TickEffectsTest, TremoloOffsetAndItsVolumes) {
    struct Case {
        uint8_t volume;
        int voiceVolumeAtTick5;
    };
    for (const Case& c :
         {Case{239, 0}, Case{255, FullChainVolume(16)}, Case{250, FullChainVolume(11)}}) {
        SCOPED_TRACE(static_cast<int>(c.volume));
        ModuleContent content = EffectModule(1, 4, 6);
        content.patterns[0].cell(0, 0, 1) =
            WithVolume(EffectCell(1, 49, E::Tremolo, 0xAF, E::TremoloWaveform, 2), c.volume);
        Start(content);
        Tick(2);
        EXPECT_EQ(Channel().tremoloOffset, 238);  // position 0: +127 * 60 >> 5
        EXPECT_EQ(VoiceVolume(), 252);
        Tick(4);
        EXPECT_EQ(Channel().tremoloOffset, -239);
        EXPECT_EQ(VoiceVolume(), c.voiceVolumeAtTick5);
        EXPECT_EQ(Channel().volume, c.volume);
        Tick(2);  // row 1
        EXPECT_EQ(Channel().tremoloOffset, 0);
        EXPECT_EQ(VoiceVolume(), FullChainVolume(c.volume));
    }
}

// Command 102 with interval 1: every effect tick restarts the sample and applies the change.
TEST_F(TickEffectsTest, RetriggerVolumeChanges) {
    struct Case {
        uint8_t change;
        uint8_t volume;
        uint8_t afterOneTick;
        uint8_t afterTwoTicks;
    };
    const Case cases[] = {
        {15, 200, 255, 255}, {1, 2, 0, 0},       {1, 100, 96, 92},   {5, 100, 36, 0},
        {6, 100, 66, 44},    {7, 100, 50, 25},   {9, 250, 254, 255}, {13, 100, 164, 228},
        {14, 100, 150, 225}, {0, 100, 100, 100}, {8, 100, 100, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.change));
        ModuleContent content = EffectModule();
        content.patterns[0].cell(0, 0, 1) = WithVolume(
            EffectCell(1, 49, E::RetriggerVolume, static_cast<uint8_t>(c.change << 4 | 1)),
            c.volume);
        Start(content);
        Tick(2);
        EXPECT_EQ(Channel().volume, c.afterOneTick);
        Tick();
        EXPECT_EQ(Channel().volume, c.afterTwoTicks);
        EXPECT_EQ(sound->Count(VoiceLogSoundSystem::Kind::Position), 2u);
    }
}

// The interval counts from the row tick: interval 3 at speed 6 restarts on tick 3 only.
TEST_F(TickEffectsTest, RetriggerIntervalCountsFromTheRowTick) {
    ModuleContent content = EffectModule();
    content.patterns[0].cell(0, 0, 1) = EffectCell(1, 49, E::Retrigger, 3);
    Start(content);
    std::string restarts;
    for (int tick = 0; tick < 6; ++tick) {
        size_t before = sound->Count(VoiceLogSoundSystem::Kind::Position);
        Tick();
        restarts += sound->Count(VoiceLogSoundSystem::Kind::Position) > before ? 'R' : '.';
    }
    EXPECT_EQ(restarts, "...R..");
}

// Cut at tick 3, speed 6: ticks 1 and 2 sound, from tick 3 on the voice plays at volume 0.
TEST_F(TickEffectsTest, NoteCutSilencesFromItsTick) {
    ModuleContent content = EffectModule();
    content.patterns[0].cell(0, 0, 1) = EffectCell(1, 49, E::NoteCut, 3);
    Start(content);
    std::string audible;
    for (int tick = 0; tick < 6; ++tick) {
        Tick();
        audible += VoiceVolume() > 0 ? '+' : '0';
    }
    EXPECT_EQ(audible, "+++000");
    EXPECT_NE(Channel().voice, nullptr);
    EXPECT_EQ(sound->Count(VoiceLogSoundSystem::Kind::Stop), 0u);
}

// Tremor: x + 1 ticks on, y + 1 ticks off, the row tick being the first.
TEST_F(TickEffectsTest, TremorAlternatesOnAndOff) {
    struct Case {
        uint8_t parameter;
        const char* pattern;
    };
    for (const Case& c : {Case{0x10, "++0++0"}, Case{0x21, "+++00+"}, Case{0x00, "+0+0+0"}}) {
        SCOPED_TRACE(static_cast<int>(c.parameter));
        ModuleContent content = EffectModule();
        content.patterns[0].cell(0, 0, 1) = EffectCell(1, 49, E::Tremor, c.parameter);
        Start(content);
        std::string heard;
        for (int tick = 0; tick < 6; ++tick) {
            Tick();
            heard += VoiceVolume() > 0 ? '+' : '0';
        }
        EXPECT_EQ(heard, c.pattern);
        Tick();  // the next row restores the volume the tremor started from
        EXPECT_EQ(Channel().volume, DefaultSampleVolume);
    }
}

// Two channels sliding the global volume by 1 each: 8 per tick, applied once per channel, held
// within 0..255, and the voices take it at once.
TEST_F(TickEffectsTest, GlobalVolumeSlidesAddUpOverChannels) {
    struct Case {
        uint8_t parameter;
        uint8_t initial;
        uint8_t after[5];
    };
    const Case cases[] = {
        {0x10, 100, {108, 116, 124, 132, 140}},
        {0x01, 20, {12, 4, 0, 0, 0}},
        {0x40, 230, {255, 255, 255, 255, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.parameter));
        ModuleContent content = EffectModule(2);
        content.initialGlobalVolume = c.initial;
        content.patterns[0].cell(0, 0, 2) = EffectCell(1, 49, E::GlobalVolumeSlide, c.parameter);
        content.patterns[0].cell(0, 1, 2) = EffectCell(0, 0, E::GlobalVolumeSlide, c.parameter);
        Start(content);
        Tick();
        for (uint8_t expected : c.after) {
            Tick();
            EXPECT_EQ(player->globalVolume, expected);
        }
    }
}

// Panning slides move by the amount per tick and stop at the sides.
TEST_F(TickEffectsTest, PanningSlidesStopAtTheSides) {
    struct Case {
        E command;
        uint8_t parameter;
        int8_t after[3];
    };
    const Case cases[] = {
        {E::PanningSlideLeft, 50, {-50, -100, -127}},
        {E::PanningSlideRight, 60, {60, 120, 127}},
        {E::PanningSlide, 0x20, {2, 4, 6}},       // x: right by 2
        {E::PanningSlide, 0x07, {-7, -14, -21}},  // y: left by 7
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.parameter));
        ModuleContent content = EffectModule();
        content.patterns[0].cell(0, 0, 1) = EffectCell(1, 49, c.command, c.parameter);
        Start(content);
        Tick();
        for (int8_t pan : c.after) {
            Tick();
            EXPECT_EQ(Channel().panning, pan);
            EXPECT_EQ(Channel().voice->pan, pan);
        }
    }
}

// Volume slides step by the amount times 4 on effect ticks only (without songFlags 0x02).
TEST_F(TickEffectsTest, VolumeSlidesStepOnEffectTicks) {
    ModuleContent content = EffectModule(1, 4, 4);
    content.patterns[0].cell(0, 0, 1) = WithVolume(EffectCell(1, 49, E::VolumeSlideDown, 5), 50);
    content.patterns[0].cell(1, 0, 1) = EffectCell(0, 0, E::VolumeSlideUp, 30);
    Start(content);
    const uint8_t expected[] = {50, 30, 10, 0, 0, 120, 240, 255};
    for (uint8_t volume : expected) {
        Tick();
        EXPECT_EQ(Channel().volume, volume);
    }
}

// The low two bits of the waveform number pick the table; 4..7 pick the same tables as 0..3.
TEST_F(TickEffectsTest, VibratoWaveformSelection) {
    struct Case {
        uint8_t waveform;
        int firstDelta;  // entry 0 * depth 60 >> 6
    };
    for (const Case& c :
         {Case{0, 0}, Case{1, -120}, Case{2, 119}, Case{3, 84}, Case{5, -120}, Case{7, 84}}) {
        SCOPED_TRACE(static_cast<int>(c.waveform));
        ModuleContent content = EffectModule();
        content.patterns[0].cell(0, 0, 1) =
            EffectCell(1, 49, E::Vibrato, 0x1F, E::VibratoWaveform, c.waveform);
        Start(content);
        Tick(2);
        EXPECT_EQ(Channel().frequency,
                  player->FrequencyFromPeriod(static_cast<uint16_t>(4608 + c.firstDelta)));
    }
}

// The sine is symmetric about entry 16 and negated in its second half; the square is 127 for
// half a cycle and -127 for the other.
TEST(WaveformTablesShape, SineAndSquare) {
    const auto sine = [](int i) { return WaveformValue(0, static_cast<uint8_t>(i)); };
    const auto square = [](int i) { return WaveformValue(2, static_cast<uint8_t>(i)); };
    EXPECT_EQ(sine(16), 127);
    for (int i = 0; i <= 16; ++i) EXPECT_EQ(sine(32 - i), sine(i)) << i;
    for (int i = 0; i < 32; ++i) {
        EXPECT_EQ(sine(32 + i), -sine(i)) << i;
        EXPECT_EQ(square(i), 127);
        EXPECT_EQ(square(32 + i), -127);
    }
}
