// The parameter-memory rule: a command with its mask bit set replaces a parameter of 0 by the
// value it last remembered on the channel.
#include "tests/player/effect_test_fixture.h"

using E = EffectCommand;
using Kind = VoiceLogSoundSystem::Kind;

using EffectMemoryTest = EffectTest;

// Command 2 with 0x10 slides 64 per tick; a following row with 0 slides again only with memory.
TEST_F(EffectMemoryTest, PortamentoUpRemembersItsAmount) {
    struct Case {
        uint32_t maskA;
        uint16_t periodAfterRow1;
    };
    for (const Case& c : {Case{0x2, 4416 - 3 * 64}, Case{0, 4416}, Case{0xFFFFFFFD, 4416}}) {
        SCOPED_TRACE(c.maskA);
        ModuleContent content = EffectModule(1, 4, 4);
        content.memoryMaskA = c.maskA;
        content.patterns[0].cell(0, 0, 1) = EffectCell(1, 49, E::PortamentoUp, 0x10);
        content.patterns[0].cell(1, 0, 1) = EffectCell(0, 0, E::PortamentoUp, 0);
        Start(content);
        Tick(4);
        EXPECT_EQ(Channel().period, 4608 - 3 * 64);
        Tick(4);
        EXPECT_EQ(Channel().period, c.periodAfterRow1);
    }
}

// The fine slides remember the amount (parameter * 4), the extra-fine ones the parameter.
TEST_F(EffectMemoryTest, FineSlidesRememberTheirAmounts) {
    struct Case {
        E command;
        uint32_t bit;
        int delta;  // period change of the row with parameter 0
    };
    for (const Case& c :
         {Case{E::FinePortamentoUp, 0x10, -12}, Case{E::FinePortamentoDown, 0x20, 12},
          Case{E::ExtraFinePortamentoUp, 0x40, -3}, Case{E::ExtraFinePortamentoDown, 0x80, 3}}) {
        SCOPED_TRACE(static_cast<int>(c.command));
        ModuleContent content = EffectModule(1, 4, 2);
        content.memoryMaskA = c.bit;
        content.patterns[0].cell(0, 0, 1) = EffectCell(1, 49, c.command, 3);
        content.patterns[0].cell(1, 0, 1) = EffectCell(0, 0, c.command, 0);
        Start(content);
        Tick(2);
        const int before = Channel().period;
        Tick();
        EXPECT_EQ(Channel().period - before, c.delta);
    }
}

// Command 24 remembers the offset (parameter * 256).
TEST_F(EffectMemoryTest, SampleOffsetRemembersTheOffset) {
    for (uint32_t mask : {0x8000u, 0u}) {
        SCOPED_TRACE(mask);
        ModuleContent content = EffectModule(1, 4, 1);
        content.memoryMaskA = mask;
        content.patterns[0].cell(0, 0, 1) = EffectCell(1, 49, E::SampleOffset, 4);
        content.patterns[0].cell(1, 0, 1) = EffectCell(1, 49, E::SampleOffset, 0);
        Start(content);
        Tick(2);
        ASSERT_EQ(sound->Count(Kind::Start), 2u);
        EXPECT_EQ(sound->events[0].frame, 1024u);
        EXPECT_EQ(sound->events.back().kind, Kind::Start);
        EXPECT_EQ(sound->events.back().frame, mask != 0 ? 1024u : 0u);
    }
}

// Commands 31 and 102 keep their memory in one field: each recalls what the other remembered.
TEST_F(EffectMemoryTest, RetriggerCommandsShareOneMemory) {
    struct Case {
        E first;
        uint8_t firstParameter;
        E second;
        uint8_t interval;  // of the second row
        uint8_t change;
    };
    const Case cases[] = {
        {E::RetriggerVolume, 0x52, E::Retrigger, 0x52, 0},
        {E::Retrigger, 0x03, E::RetriggerVolume, 3, 0},
        {E::Retrigger, 0x43, E::RetriggerVolume, 3, 4},
    };
    for (const Case& c : cases) {
        ModuleContent content = EffectModule(1, 4, 2);
        content.memoryMaskA = 0x10000;
        content.memoryMaskB = 0x40;
        content.patterns[0].cell(0, 0, 1) = EffectCell(1, 49, c.first, c.firstParameter);
        content.patterns[0].cell(1, 0, 1) = EffectCell(0, 0, c.second, 0);
        Start(content);
        Tick(3);
        EXPECT_EQ(Channel().retriggerInterval, c.interval);
        EXPECT_EQ(Channel().retriggerVolumeChange, c.change);
    }
}

// Command 97 on consecutive rows with 0x01 and 0x00 (memory B 0x2): both rows slide the volume
// down by 4 per tick and the vibrato runs on with its speed and depth. Without the memory the
// second row slides by 0.
TEST_F(EffectMemoryTest, VibratoVolumeSlideKeepsTheVibrato) {
    struct Case {
        uint32_t maskB;
        uint8_t volumeAfterRow2;
    };
    for (const Case& c : {Case{0x2, 180 - 40}, Case{0, 180 - 20}}) {
        SCOPED_TRACE(c.maskB);
        ModuleContent content = EffectModule(1, 4, 6);
        content.memoryMaskB = c.maskB;
        content.patterns[0].cell(0, 0, 1) = EffectCell(1, 49, E::Vibrato, 0x48);
        content.patterns[0].cell(1, 0, 1) = EffectCell(0, 0, E::VibratoVolumeSlide, 0x01);
        content.patterns[0].cell(2, 0, 1) = EffectCell(0, 0, E::VibratoVolumeSlide, 0x00);
        Start(content);
        Tick(12);
        EXPECT_EQ(Channel().volume, 180 - 20);
        EXPECT_EQ(Channel().vibratoActive, 1);
        Tick(3);  // row 2 and two effect ticks: position 44 gives -118 * 32 >> 6 = -59
        EXPECT_EQ(Channel().vibratoActive, 1);
        EXPECT_EQ(Channel().vibratoSpeed, 4);
        EXPECT_EQ(Channel().vibratoDepth, 32);
        EXPECT_EQ(Channel().frequency, player->FrequencyFromPeriod(4608 - 59));
        Tick(3);
        EXPECT_EQ(Channel().volume, c.volumeAfterRow2);
    }
}

// Combined commands apply their own bit to the whole parameter, then the simpler command its
// own: command 96 with 0 recalls 0x20 through B 0x1; through A 0x100 alone it is a slide down by
// y = 0.
TEST_F(EffectMemoryTest, CombinedCommandsApplyTheirOwnBitFirst) {
    struct Case {
        uint32_t maskA;
        uint32_t maskB;
        uint8_t volumeAfterRow1;
    };
    for (const Case& c : {Case{0, 0x1, 100 + 16}, Case{0x100, 0, 100 + 8}}) {
        ModuleContent content = EffectModule(1, 4, 2);
        content.memoryMaskA = c.maskA;
        content.memoryMaskB = c.maskB;
        content.patterns[0].cell(0, 0, 1) =
            WithVolume(EffectCell(1, 49, E::VolumeSlide, 0x20), 100);
        content.patterns[0].cell(1, 0, 1) = EffectCell(0, 0, E::VolumeSlide, 0x00);
        Start(content);
        Tick(4);
        EXPECT_EQ(Channel().volume, c.volumeAfterRow1);
    }
}

// The global-slide helpers have bits of their own in memoryMaskA: command 103 with 0 goes to
// GlobalSlideDown(0), which recalls 3 through A 0x1000000.
TEST_F(EffectMemoryTest, GlobalSlideHelpersHaveTheirOwnBits) {
    struct Case {
        uint32_t maskA;
        uint32_t maskB;
        uint8_t firstParameter;
        uint8_t globalAfterRow1;
    };
    const Case cases[] = {
        {0x1000000, 0, 0x03, 200 - 12},
        {0, 0, 0x03, 200},
        {0, 0x80, 0x20, 200 + 8},  // 103 recalls 0x20: GlobalSlideUp(2)
        {0, 0, 0x20, 200},
    };
    for (const Case& c : cases) {
        ModuleContent content = EffectModule(1, 4, 2);
        content.memoryMaskA = c.maskA;
        content.memoryMaskB = c.maskB;
        content.patterns[0].cell(0, 0, 1) =
            EffectCell(1, 49, E::GlobalVolumeSlide, c.firstParameter);
        content.patterns[0].cell(1, 0, 1) = EffectCell(0, 0, E::GlobalVolumeSlide, 0x00);
        Start(content);
        Tick(2);
        player->globalVolume = 200;  // measure the second row's slide alone
        Tick(2);
        EXPECT_EQ(player->globalVolume, c.globalAfterRow1);
    }
}
