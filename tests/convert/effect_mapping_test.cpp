/*
 * Checks how XM and MOD pattern effects and XM volume-column bytes map onto the player's
 * EffectCommand values, and how their parameters are rescaled where the player's range differs.
 * Each case calls MapPatternEffect or MapXmVolumeColumn directly and compares the command, the
 * parameter and the unsupported pointer. A non-null unsupported pointer marks an effect that is
 * dropped or only approximated, and it comes with a zero command unless the effect is
 * approximated. The last test checks the per-format parameter-memory masks.
 */
#include <gtest/gtest.h>

#include <string>

#include "player/effect_command.h"
#include "tools/convert/effect_mapping.h"

namespace {

// One row of the parameterized table. When unsupported is true, the test checks only for a zero
// command and a non-null reason, so command and mappedParam are not compared for that row.
struct EffectCase {
    TrackerFormat format;
    uint8_t effect, param;
    EffectCommand command;  // expected; ignored when unsupported
    uint8_t mappedParam;
    bool unsupported;
};

constexpr auto XM = TrackerFormat::XM;
constexpr auto MOD = TrackerFormat::MOD;
// Numbers an effect letter so that it follows the hex digits 0..F. 'A' gives 10, 'G' gives 16, 'K'
// gives 20 and 'X' gives 33. Only uppercase letters give these values.
constexpr uint8_t Letter(char c) {
    return static_cast<uint8_t>(c - 'A' + 10);
}

class PatternEffects : public ::testing::TestWithParam<EffectCase> {};

// An unsupported case returns before the parameter check, so its mapped param may hold anything.
TEST_P(PatternEffects, MapOntoCommandAndScale) {
    const EffectCase& c = GetParam();
    const MappedEffect m = MapPatternEffect(c.format, c.effect, c.param);
    if (c.unsupported) {
        EXPECT_NE(m.unsupported, nullptr);
        EXPECT_EQ(m.command, 0);
        return;
    }
    EXPECT_EQ(m.unsupported, nullptr);
    EXPECT_EQ(m.command, static_cast<uint8_t>(c.command));
    EXPECT_EQ(m.param, c.mappedParam);
}

// Most effects keep their parameter byte as it is. Cxx volume is rescaled: 0x20 (32 of 64) becomes
// 128, and 0x40 or anything above it becomes 255. Exy sub-effects keep only the low nibble, so E13
// gives 3. Finetune E5C gives 0x40 for XM but the bare index 0x0C for MOD. F7D is 125 and falls
// into the tempo range, while F06 stays a speed. F00, Lxx, MOD E01 and effect 0x10 are all
// refused.
INSTANTIATE_TEST_SUITE_P(
    Table, PatternEffects,
    ::testing::Values(
        EffectCase{XM, 0x0, 0x37, EffectCommand::Arpeggio, 0x37, false},
        EffectCase{XM, 0x1, 0x10, EffectCommand::PortamentoUp, 0x10, false},
        EffectCase{XM, 0x2, 0x05, EffectCommand::PortamentoDown, 0x05, false},
        EffectCase{XM, 0x3, 0x20, EffectCommand::TonePortamento, 0x20, false},
        EffectCase{XM, 0x4, 0x48, EffectCommand::Vibrato, 0x48, false},
        EffectCase{XM, 0x5, 0x0F, EffectCommand::PortamentoVolumeSlide, 0x0F, false},
        EffectCase{XM, 0x6, 0xF0, EffectCommand::VibratoVolumeSlide, 0xF0, false},
        EffectCase{XM, 0x7, 0x24, EffectCommand::Tremolo, 0x24, false},
        EffectCase{XM, 0x8, 0x80, EffectCommand::SetPanning, 0x80, false},
        EffectCase{XM, 0x9, 0x12, EffectCommand::SampleOffset, 0x12, false},
        EffectCase{XM, 0xA, 0x30, EffectCommand::VolumeSlide, 0x30, false},
        EffectCase{XM, 0xB, 0x05, EffectCommand::PositionJump, 0x05, false},
        EffectCase{XM, 0xC, 0x20, EffectCommand::SetVolumeCommand, 128,
                   false},  // 0..64 becomes 0..255
        EffectCase{XM, 0xC, 0x40, EffectCommand::SetVolumeCommand, 255, false},
        EffectCase{XM, 0xC, 0x7F, EffectCommand::SetVolumeCommand, 255, false},  // above 64 is held
        EffectCase{XM, 0xD, 0x16, EffectCommand::PatternBreak, 0x16, false},
        EffectCase{XM, 0xE, 0x13, EffectCommand::FinePortamentoUp, 3, false},
        EffectCase{XM, 0xE, 0x24, EffectCommand::FinePortamentoDown, 4, false},
        EffectCase{XM, 0xE, 0x5C, EffectCommand::SetFinetune, 0x40,
                   false},  // finetune +4 of 16 steps
        EffectCase{MOD, 0xE, 0x5C, EffectCommand::SetFinetune, 0x0C,
                   false},  // AmigaMode takes the index
        EffectCase{XM, 0xE, 0x63, EffectCommand::PatternLoop, 3, false},
        EffectCase{XM, 0xE, 0x8F, EffectCommand::PanningPosition, 15, false},
        EffectCase{XM, 0xE, 0x93, EffectCommand::Retrigger, 3, false},
        EffectCase{XM, 0xE, 0xA2, EffectCommand::FineVolumeUp, 2, false},
        EffectCase{XM, 0xE, 0xB2, EffectCommand::FineVolumeDown, 2, false},
        EffectCase{XM, 0xE, 0xC3, EffectCommand::NoteCut, 3, false},
        EffectCase{XM, 0xE, 0xC0, EffectCommand::SetVolumeCommand, 0,
                   false},  // cut at once, not a release
        EffectCase{XM, 0xE, 0xD2, EffectCommand::NoteDelay, 2, false},
        EffectCase{XM, 0xE, 0xE2, EffectCommand::PatternDelay, 2, false},
        EffectCase{XM, 0xF, 0x06, EffectCommand::SetSpeed, 6, false},
        EffectCase{XM, 0xF, 0x7D, EffectCommand::SetTempo, 125, false},
        EffectCase{XM, Letter('G'), 0x20, EffectCommand::SetGlobalVolume, 128, false},
        EffectCase{XM, Letter('H'), 0x01, EffectCommand::GlobalVolumeSlide, 0x01, false},
        EffectCase{XM, Letter('K'), 0x00, EffectCommand::KeyOffCommand, 0, false},
        EffectCase{XM, Letter('P'), 0x20, EffectCommand::PanningSlide, 0x20, false},
        EffectCase{XM, Letter('R'), 0x93, EffectCommand::RetriggerVolume, 0x93, false},
        EffectCase{XM, Letter('T'), 0x21, EffectCommand::Tremor, 0x21, false},
        EffectCase{XM, Letter('X'), 0x13, EffectCommand::ExtraFinePortamentoUp, 3, false},
        EffectCase{XM, Letter('X'), 0x23, EffectCommand::ExtraFinePortamentoDown, 3, false},
        EffectCase{XM, 0xF, 0x00, EffectCommand::SetSpeed, 0, true},  // stop song
        EffectCase{XM, Letter('L'), 0x10, EffectCommand::SetSpeed, 0, true},
        EffectCase{MOD, 0xE, 0x01, EffectCommand::SetSpeed, 0, true},  // Amiga filter
        EffectCase{MOD, 0x10, 0x01, EffectCommand::SetSpeed, 0, true}));

// Unlike K00 in the table, which maps to KeyOffCommand with no message, a delayed key-off becomes
// a NoteCut on tick 3. It still sets a reason, and the reason must mention "cut" so that the
// approximation is reported.
TEST(PatternEffects, DelayedKeyOffBecomesACutOnThatTickAndIsReported) {
    const MappedEffect m = MapPatternEffect(XM, Letter('K'), 0x03);
    EXPECT_EQ(m.command, static_cast<uint8_t>(EffectCommand::NoteCut));
    EXPECT_EQ(m.param, 3);
    ASSERT_NE(m.unsupported, nullptr);
    EXPECT_NE(std::string(m.unsupported).find("cut"), std::string::npos);
}

// An arpeggio with parameter 00, note delay ED0, pattern delay EE0 and retrigger E90 are all
// dropped silently. They get command 0 and a null reason, so they never appear in a report.
TEST(PatternEffects, EmptyArpeggioAndZeroDelaysAreNoCommand) {
    for (const auto& [effect, param] :
         {std::pair<uint8_t, uint8_t>{0x0, 0x00}, {0xE, 0xD0}, {0xE, 0xE0}, {0xE, 0x90}}) {
        const MappedEffect m = MapPatternEffect(XM, effect, param);
        EXPECT_EQ(m.command, 0) << int(effect) << " " << int(param);
        EXPECT_EQ(m.unsupported, nullptr);
    }
}

// Bytes 0x10..0x50 set a volume of 0..64 scaled to 0..255, so 0x30 (32) gives 128. From 0x60 up,
// the high nibble picks a command and the low nibble is its parameter. The panning nibble is moved
// into the high nibble (8 gives 0x80, F gives 0xF0), and the tone-portamento nibble is multiplied
// by 16 (4 gives 0x40). A byte of 0x00, and a slide of 0 such as 0x60, produce neither a volume
// nor a command.
TEST(VolumeColumn, VolumesAndCommands) {
    struct Case {
        uint8_t byte;
        bool hasVolume;
        uint8_t volume;
        uint8_t command, param;
    };
    const Case cases[] = {
        {0x00, false, 0, 0, 0},
        {0x10, true, 0, 0, 0},
        {0x30, true, 128, 0, 0},
        {0x50, true, 255, 0, 0},
        {0x62, false, 0, uint8_t(EffectCommand::VolumeSlideDown), 2},
        {0x73, false, 0, uint8_t(EffectCommand::VolumeSlideUp), 3},
        {0x84, false, 0, uint8_t(EffectCommand::FineVolumeDown), 4},
        {0x95, false, 0, uint8_t(EffectCommand::FineVolumeUp), 5},
        {0xA6, false, 0, uint8_t(EffectCommand::SetVibratoSpeed), 6},
        {0xB7, false, 0, uint8_t(EffectCommand::Vibrato), 7},
        {0xC8, false, 0, uint8_t(EffectCommand::SetPanning), 0x80},  // x0 on the 8xx scale: centre
        {0xCF, false, 0, uint8_t(EffectCommand::SetPanning), 0xF0},
        {0xD2, false, 0, uint8_t(EffectCommand::PanningSlideLeft), 2},
        {0xE3, false, 0, uint8_t(EffectCommand::PanningSlideRight), 3},
        {0xF4, false, 0, uint8_t(EffectCommand::TonePortamento), 0x40},
        {0x60, false, 0, 0, 0},  // a slide by 0 does nothing
    };
    // Each expectation streams the byte in hex, so a failure names its case.
    for (const Case& c : cases) {
        const MappedVolumeColumn m = MapXmVolumeColumn(c.byte);
        EXPECT_EQ(m.hasVolume, c.hasVolume) << std::hex << int(c.byte);
        EXPECT_EQ(m.volume, c.volume) << std::hex << int(c.byte);
        EXPECT_EQ(m.effect.command, c.command) << std::hex << int(c.byte);
        EXPECT_EQ(m.effect.param, c.param) << std::hex << int(c.byte);
    }
}

// The XM checks mask the result, so they only require bits 1, 2 and 15 of mask A and bits 0 and 6
// of mask B; other bits may also be set. The MOD checks compare exactly, so mask A must be 0x8008
// with nothing else and mask B must be empty.
TEST(ParameterMemory, FollowsEachTracker) {
    // FastTracker 2 repeats the last parameter of 1xx, 2xx, 3xx, 9xx, Axy, Rxy; ProTracker only of
    // 3xx and 9xx.
    EXPECT_EQ(MemoryMaskAFor(XM) & 0x8006, 0x8006u);
    EXPECT_EQ(MemoryMaskBFor(XM) & 0x41, 0x41u);
    EXPECT_EQ(MemoryMaskAFor(MOD), 0x8008u);
    EXPECT_EQ(MemoryMaskBFor(MOD), 0u);
}

}  // namespace
