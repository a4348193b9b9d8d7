// Effects end to end: writer-made modules rendered through the program's sound-system chain,
// checked against the frames that the tick arithmetic predicts.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "player/effect_command.h"
#include "player/module_format.h"
#include "player/pitch.h"
#include "tests/player/effect_test_fixture.h"
#include "tools/common/exit_codes.h"
#include "tools/common/offline_render.h"
#include "tools/vxrender/render_command.h"

using E = EffectCommand;

namespace {

constexpr uint32_t FramesPerTick = 882;  // tempo 125: 50 ticks per second at 44100 Hz

// A one-channel module at tempo 125 whose instrument 1 plays `sample`.
ModuleContent RenderModule(const ModuleSample& sample, uint32_t rows, uint32_t patterns) {
    ModuleContent content = EffectModule(1, rows, 6, patterns);
    content.initialTempo = 125;
    content.samples[0] = sample;
    return content;
}

// A sample that sounds only for its first 8 frames, so that every start or restart of it
// shows as a short burst after silence.
ModuleSample BurstSample() {
    std::vector<int8_t> values(4096, 0);
    for (int i = 0; i < 8; ++i) values[i] = 100;
    ModuleSample sample = ModuleSample::Pcm8(values, 8363);
    sample.tuning = 128;
    return sample;
}

// A looped sample of one constant value: the output is not 0 exactly while a voice sounds.
ModuleSample LevelSample() {
    ModuleSample sample = ModuleSample::Pcm8(std::vector<int8_t>(1024, 80), 8363);
    sample.tuning = 128;
    sample.loop = true;
    sample.loopEnd = 1024;
    return sample;
}

std::vector<int16_t> Render(const ModuleContent& content, uint64_t frames) {
    OfflineRenderer renderer;
    std::string error;
    EXPECT_TRUE(renderer.start(BuildModuleImage(content), OfflineRenderSettings(), error)) << error;
    renderer.render(frames);
    return renderer.left();
}

// Frames where the output turns from silence to sound.
std::vector<uint64_t> Onsets(const std::vector<int16_t>& out) {
    std::vector<uint64_t> onsets;
    for (size_t i = 0; i < out.size(); ++i) {
        if (out[i] != 0 && (i == 0 || out[i - 1] == 0)) onsets.push_back(i);
    }
    return onsets;
}

}  // namespace

// Notes start on the row ticks and the flow commands move those: note delay 2, retrigger every
// 2 ticks, a pattern delay (no second start), speed 3, a pattern loop, a break, a jump, and a
// tempo change, whose new tick period starts with the tick that sets it.
TEST(EffectRender, TimingCommandsLandOnPredictedFrames) {
    ModuleContent content = RenderModule(BurstSample(), 16, 3);
    auto row = [&content](uint32_t pattern, uint32_t r) -> PatternCell& {
        return content.patterns[pattern].cell(r, 0, 1);
    };
    row(0, 0) = EffectCell(1, 49);                         // tick 0
    row(0, 1) = EffectCell(1, 49, E::NoteDelay, 2);        // tick 6 + 2
    row(0, 2) = EffectCell(1, 49, E::Retrigger, 2);        // ticks 12, 14, 16
    row(0, 3) = EffectCell(1, 49, E::PatternDelay, 1);     // tick 18; again at 24, silent
    row(0, 4) = EffectCell(1, 49, E::SetSpeed, 3);         // tick 30; rows of 3 ticks
    row(0, 5) = EffectCell(1, 49, E::PatternLoop, 0);      // ticks 33 and 39
    row(0, 6) = EffectCell(1, 49, E::PatternLoop, 1);      // ticks 36 and 42
    row(0, 7) = EffectCell(1, 49, E::PatternBreak, 0x02);  // tick 45
    row(1, 0) = EffectCell(1, 49);                         // skipped
    row(1, 1) = EffectCell(1, 49);                         // skipped
    row(1, 2) = EffectCell(1, 49, E::PositionJump, 2);     // tick 48
    row(1, 3) = EffectCell(1, 49);                         // skipped
    row(2, 0) = EffectCell(1, 49, E::SetTempo, 250);       // tick 51; then 441 frames a tick
    row(2, 1) = EffectCell(1, 49, E::NoteCut, 1);          // 51 * 882 + 3 * 441
    row(2, 2) = EffectCell(1, 49);                         // 3 ticks of 441 later
    const uint64_t tempoChange = 51 * FramesPerTick;
    const std::vector<uint64_t> expected = {
        0,
        8 * FramesPerTick,
        12 * FramesPerTick,
        14 * FramesPerTick,
        16 * FramesPerTick,
        18 * FramesPerTick,
        30 * FramesPerTick,
        33 * FramesPerTick,
        36 * FramesPerTick,
        39 * FramesPerTick,
        42 * FramesPerTick,
        45 * FramesPerTick,
        48 * FramesPerTick,
        tempoChange,
        tempoChange + 3 * 441,
        tempoChange + 6 * 441,
    };
    EXPECT_EQ(Onsets(Render(content, tempoChange + 8 * 441)), expected);
}

// A note cut silences the voice from its tick on; a tremor switches it per tick, its counter
// carrying on from one tremor to the next.
TEST(EffectRender, CutAndTremorSwitchOnTickFrames) {
    ModuleContent content = RenderModule(LevelSample(), 4, 1);
    content.patterns[0].cell(0, 0, 1) = EffectCell(1, 49, E::NoteCut, 3);
    content.patterns[0].cell(1, 0, 1) = EffectCell(1, 49, E::Tremor, 0x10);
    content.patterns[0].cell(2, 0, 1) = EffectCell(1, 49, E::Tremor, 0x21);
    // Per tick: sounding or silent. Row 2's tremor finds the counter at 3 (total 5): off, off,
    // then on for 3 ticks, then off.
    const std::string expected =
        "+++000"
        "++0++0"
        "00+++0";
    const std::vector<int16_t> out = Render(content, expected.size() * FramesPerTick);
    std::string heard;
    for (size_t tick = 0; tick < expected.size(); ++tick) {
        const uint64_t first = tick * FramesPerTick;
        bool sounding = out[first] != 0;
        for (uint64_t f = first; f < first + FramesPerTick; ++f) {
            ASSERT_EQ(out[f] != 0, sounding)
                << "level changes inside tick " << tick << " at frame " << f;
        }
        heard += sounding ? '+' : '0';
    }
    EXPECT_EQ(heard, expected);
}

namespace {

// A module whose rows use every command, on four channels over two patterns, with every memory
// bit set, so that each handler runs with and without a remembered parameter.
ModuleContent EveryCommandModule() {
    ModuleContent content = EffectModule(4, 32, 4, 2);
    content.initialTempo = 125;
    content.memoryMaskA = 0xFFFFFFFF;
    content.memoryMaskB = 0xFFFFFFFF;
    content.samples[0] = LevelSample();
    Instrument enveloped = InstrumentForSample(0);
    enveloped.envelopeFlags =
        VolumeEnvelopeOn | VolumeSustainOn | PanningEnvelopeOn | PanningLoopOn;
    enveloped.volumeEnvelopePoints[0] = {0, 255};
    enveloped.volumeEnvelopePoints[1] = {8, 100};
    enveloped.volumeEnvelopePoints[2] = {16, 0};
    enveloped.volumePointCount = 3;
    enveloped.volumeSustainPoint = 1;
    enveloped.panningEnvelopePoints[0] = {0, -100};
    enveloped.panningEnvelopePoints[1] = {4, 100};
    enveloped.panningPointCount = 2;
    enveloped.panningLoopEnd = 1;
    enveloped.fadeOut = 512;
    content.instruments.push_back(enveloped);

    const uint8_t commands[] = {
        1,  2,  3,  4,   5,   6,   7,   8,   9,   10,  11,  12, 13,  14, 15, 16, 17, 18,
        19, 24, 26, 27,  28,  29,  30,  31,  32,  33,  34,  35, 36,  37, 38, 39, 40, 96,
        97, 98, 99, 100, 101, 102, 103, 105, 106, 107, 108, 25, 104, 60, 127};  // the last four
                                                                                // have no command
    // Speeds and tempos that keep the rows short.
    auto playable = [](uint8_t command, uint8_t parameter) -> uint8_t {
        if (command == 36) return static_cast<uint8_t>(2 + parameter % 6);
        if (command == 37) return static_cast<uint8_t>(100 + parameter % 100);
        return parameter;
    };
    const uint8_t parameters[] = {0x00, 0x01, 0x37, 0xF3, 0xE2, 0x0F, 0xFF, 0x80, 0x24, 0x10};
    uint32_t slot = 0;
    for (uint32_t pattern = 0; pattern < 2; ++pattern) {
        for (uint32_t row = 0; row < 32; ++row) {
            for (uint32_t channel = 0; channel < 4; ++channel, ++slot) {
                const uint8_t command = commands[slot % sizeof commands];
                const uint8_t parameter =
                    parameters[(slot / sizeof commands + slot) % sizeof parameters];
                PatternCell cell = {};
                cell.instrument = static_cast<uint16_t>(slot % 3 == 2 ? 0 : 1 + slot % 2);
                cell.note = static_cast<uint8_t>(slot % 5 == 4 ? 0 : 37 + slot % 24);
                cell.effect1 = command;
                cell.param1 = playable(command, parameter);
                cell.effect2 = commands[(slot * 7 + 3) % sizeof commands];
                cell.param2 = playable(cell.effect2, parameters[slot % sizeof parameters]);
                if (slot % 4 == 1) cell = WithVolume(cell, static_cast<uint8_t>(slot * 13));
                content.patterns[pattern].cell(row, channel, 4) = cell;
            }
        }
    }
    // The song flow commands, on the fourth channel where they meet the others.
    content.patterns[0].cell(3, 3, 4) = EffectCell(0, 0, E::PatternLoop, 0);
    content.patterns[0].cell(6, 3, 4) = EffectCell(0, 0, E::PatternLoop, 2, E::PatternDelay, 1);
    content.patterns[0].cell(20, 3, 4) = EffectCell(0, 0, E::PatternDelay, 0);
    content.patterns[0].cell(31, 3, 4) = EffectCell(0, 0, E::PatternBreak, 0x99);
    content.patterns[1].cell(10, 3, 4) =
        EffectCell(0, 0, E::PositionJump, 1, E::PatternBreak, 0x21);
    content.patterns[1].cell(25, 3, 4) = EffectCell(0, 0, E::PositionJump, 200);
    return content;
}

}  // namespace

// vxrender renders the module that uses every command without fault, in every pitch mode.
TEST(EffectRender, EveryCommandRendersThroughVxrender) {
    const std::filesystem::path directory = std::filesystem::temp_directory_path();
    for (uint32_t songFlags :
         {LinearMode, 0u, AmigaFinetuneMode | AmigaLimits | RowTimeVolumeSlides,
          LinearMode | TremorKeepsTimes | CentredPanningCommand}) {
        SCOPED_TRACE(songFlags);
        ModuleContent content = EveryCommandModule();
        content.songFlags = songFlags;
        content.samples[0].tuning = PitchModeOf(songFlags) == PitchMode::Amiga ? 8363 : 128;
        const std::vector<uint8_t> image = BuildModuleImage(content);
        const std::string module =
            (directory / ("effects-every-command-" + std::to_string(songFlags) + ".vxm")).string();
        const std::string wav =
            (directory / ("effects-every-command-" + std::to_string(songFlags) + ".wav")).string();
        {
            std::ofstream file(module, std::ios::binary);
            file.write(reinterpret_cast<const char*>(image.data()),
                       static_cast<std::streamsize>(image.size()));
        }
        EXPECT_EQ(RunRender({module, "-o", wav, "--seconds", "10"}, stdout, stderr), ExitSuccess);
        EXPECT_EQ(std::filesystem::file_size(wav), 44u + 10u * 44100u * 4u);

        // The same module gives sound, not silence.
        const std::vector<int16_t> out = Render(content, 5 * 44100);
        size_t sounding = 0;
        for (int16_t value : out) sounding += value != 0 ? 1 : 0;
        EXPECT_GT(sounding, out.size() / 10);
        std::filesystem::remove(module);
        std::filesystem::remove(wav);
    }
}
