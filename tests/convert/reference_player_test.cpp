// Converts every reference song, renders it with our player and with an established tracker
// player (openmpt123), and compares the loudness envelopes of the two renders channel by channel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/envelope_correlation.h"
#include "tests/support/reference_modules.h"
#include "tests/support/wav_reader.h"
#include "tools/common/offline_render.h"
#include "tools/convert/convert_tracker_file.h"

namespace {

constexpr uint32_t kSeconds = 60;
constexpr size_t kWindow = 441;       // 10 ms at 44.1 kHz
constexpr long kMaxStart = 20;        // start alignment searched within 200 ms
constexpr size_t kBlock = 200;        // re-aligned every 2 s ...
constexpr long kMaxDrift = 3;         // ... by at most 30 ms, for tempos our tick rate can only approach
constexpr double kMedianFloor = 0.97;
constexpr double kChannelFloor = 0.90;

// Songs that differ from the reference because of how our sound system is defined, not because of
// the conversion, and the floor they meet instead.
struct KnownDifference {
    const char* module;
    double floor;
    const char* why;
};
const KnownDifference kKnownDifferences[] = {
    {"dd2_bgm2.xm", 0.88,
     "two channels play a hard-right sample: our pan law keeps a centred voice at full level on both sides, "
     "the reference halves it, so the right side's balance differs"},
};

double ChannelFloor(const std::string& module) {
    for (const KnownDifference& known : kKnownDifferences) {
        if (module == known.module) return known.floor;
    }
    return kChannelFloor;
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(ReferencePlayer, ConvertedSongsFollowTheEstablishedPlayersLoudness) {
#ifdef _WIN32
    GTEST_SKIP() << "the reference player runs on the native build only";
#else
    const std::string dir = ReferenceModuleDir();
    if (dir.empty()) GTEST_SKIP() << "reference modules not found (set VX_REF_MODULES)";
    if (std::system("openmpt123 --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "openmpt123 is not installed";

    std::vector<double> all;
    double worst = 1.0;
    std::string table = "module                              left   right  offset at start, at end (ms)\n";
    for (const std::string& name : ReferenceModuleFiles(dir)) {
        SCOPED_TRACE(name);
        const std::string path = dir + "/" + name;
        const ConversionResult converted = ConvertTrackerFile(ReadBytes(path));
        ASSERT_TRUE(converted.ok) << converted.error;

        RenderedAudio ours;
        std::string error;
        ASSERT_TRUE(RenderModule(converted.image, OfflineRenderSettings{}, RenderLength{false, kSeconds * OfflineRate}, ours, error)) << error;

        const std::string wav = testing::TempDir() + "/reference_" + name + ".wav";
        const std::string command = "openmpt123 --batch -q --samplerate 44100 --no-float --filter 2 --ramping 0 --dither 0 "
                                    "--repeat -1 --end-time " + std::to_string(kSeconds) + " --force -o '" + wav + "' '" + path + "' >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        std::vector<int16_t> refLeft, refRight;
        uint32_t rate = 0;
        ASSERT_TRUE(ReadStereoWav16(wav, refLeft, refRight, rate, error)) << error;
        std::remove(wav.c_str());

        const size_t windows = std::min(ours.left.size(), refLeft.size()) / kWindow;
        const std::vector<std::vector<double>> a = {RmsEnvelope(ours.left, kWindow, windows), RmsEnvelope(ours.right, kWindow, windows)};
        const std::vector<std::vector<double>> b = {RmsEnvelope(refLeft, kWindow, windows), RmsEnvelope(refRight, kWindow, windows)};
        const std::vector<long> offsets = AlignEnvelopes(a, b, kBlock, kMaxStart, kMaxDrift);
        const double left = AlignedCorrelation(a[0], b[0], offsets);
        const double right = AlignedCorrelation(a[1], b[1], offsets);
        all.push_back(left);
        all.push_back(right);
        worst = std::min({worst, left, right});
        EXPECT_GE(std::min(left, right), ChannelFloor(name));
        char line[160];
        std::snprintf(line, sizeof line, "%-34s %6.3f %6.3f %6ld %6ld\n", name.c_str(), left, right, offsets.front() * 10, offsets.back() * 10);
        table += line;
    }
    ASSERT_FALSE(all.empty()) << "no modules in " << dir;
    std::sort(all.begin(), all.end());
    const double median = all.size() % 2 ? all[all.size() / 2] : (all[all.size() / 2 - 1] + all[all.size() / 2]) / 2;
    char summary[120];
    std::snprintf(summary, sizeof summary, "median %.3f, worst channel %.3f\n", median, worst);
    std::printf("%s%s", table.c_str(), summary);
    EXPECT_GE(median, kMedianFloor);
#endif
}
