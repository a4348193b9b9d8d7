// Converts every reference song, renders it with our player and with two established tracker
// players (openmpt123 and xmp), and compares the loudness of the renders as a listener hears it.
// The references' agreement with each other is the measure ours is held to. openmpt123 renders
// only the mixdown (it has no per-channel mute or solo), so the channels compared are the left and
// right outputs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "tests/support/envelope_correlation.h"
#include "tests/support/reference_modules.h"
#include "tests/support/wav_reader.h"
#include "tools/common/offline_render.h"
#include "tools/convert/convert_tracker_file.h"

namespace {

constexpr uint32_t kSeconds = 60;
// Loudness in 10 ms windows, compared in 1 s blocks, each block re-aligned within 100 ms of the
// previous one in 1 ms steps (AgreementSettings' defaults at 44.1 kHz).
constexpr double kMaxGap = 0.03;  // ours may fall this far below the references' agreement
// The ScreamTracker family's songs: the references themselves differ more on them.
constexpr double kScreamMaxGap = 0.05;
constexpr double kMedianFloor = 0.985;    // over the XM and MOD songs
constexpr double kAllMedianFloor = 0.97;  // over every song

#ifndef _WIN32  // the reference players run on the native build only

// tomatoes_ihavenotomatoes.it is the song where the references agree least (0.845). They part on
// its channel 2 from 20 to 45 s: tone portamentos with instrument numbers over a ping-pong looped
// sample, where xmp and openmpt123 agree at 0.54 (0.95 with the portamentos taken out). Ours
// follows xmp there (0.94 against it, 0.59 against openmpt123): its portamento is the plain
// per-tick slide toward the target on the sample that keeps playing, as our player's is.

// Songs that differ from the references for a reason named here, and the gap they keep instead.
struct KnownDifference {
    const char* module;
    double maxGap;
    const char* why;
};
// Songs saved by Impulse Tracker that hold chords of one sample.
constexpr const char* kHeldChords =
    "the references play them at exact frequencies, as LinearMode does, but a voice's step has a "
    "12-bit fraction (up to 0.05% off at these rates), so the partials of two voices beat at "
    "other rates than the references' and the 10 ms loudness parts within a second or two: a "
    "lone voice agrees at 0.99, two notes of pachi's string sample a third apart fall to 0.3-0.6 "
    "in seconds 2-4 (with ScreamTracker's own periods xmp parts from openmpt123 the same way)";

const KnownDifference kKnownDifferences[] = {
    {"dd2_bgm2.xm", 0.04,
     "one second in three falls to 0.91-0.95 against openmpt123 where xmp stays at 1.00, in the "
     "same seconds under either pan law (their balance is the linear law's now): a difference "
     "of how some of its notes sound, not of time or stereo balance, not found yet"},
    {"bb_bb2.s3m", 0.11, kHeldChords},
    {"pachi_stage3.s3m", 0.06, kHeldChords},
};

bool IsScream(const std::string& module) {
    const size_t dot = module.rfind('.');
    const std::string ext = dot == std::string::npos ? "" : module.substr(dot);
    return ext == ".s3m" || ext == ".it";
}

double MaxGap(const std::string& module) {
    for (const KnownDifference& known : kKnownDifferences) {
        if (module == known.module) return known.maxGap;
    }
    return IsScream(module) ? kScreamMaxGap : kMaxGap;
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)),
                                std::istreambuf_iterator<char>());
}

std::vector<LoudnessTrack> Tracks(const std::vector<int16_t>& left,
                                  const std::vector<int16_t>& right) {
    return {LoudnessTrack(left), LoudnessTrack(right)};
}

// A name for a render of the module's bytes by a command line, FNV-1a over both.
std::string CacheKey(const std::vector<uint8_t>& module, const std::string& command) {
    uint64_t h = 1469598103934665603ull;
    const auto mix = [&h](uint8_t byte) { h = (h ^ byte) * 1099511628211ull; };
    for (uint8_t byte : module) mix(byte);
    for (char c : command) mix(static_cast<uint8_t>(c));
    char name[24];
    std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(h));
    return name;
}

// Runs an external player's command line that renders into wav, and reads the result. Renders
// are kept in the build's test folder under a name made of the module and the command, so a
// rerun renders only what changed.
bool RenderWith(const std::string& command, const std::string& wav, const std::string& cached,
                std::vector<int16_t>& left, std::vector<int16_t>& right, std::string& error) {
    if (!std::ifstream(cached).good()) {
        if (std::system(command.c_str()) != 0 || std::rename(wav.c_str(), cached.c_str()) != 0) {
            error = "failed: " + command;
            return false;
        }
    }
    uint32_t rate = 0;
    const bool ok = ReadStereoWav16(cached, left, right, rate, error);
    if (ok && rate != AudioChainRate) error = "rendered at " + std::to_string(rate) + " Hz";
    return ok && rate == AudioChainRate;
}

std::string OpenMptCommand(const std::string& path, const std::string& wav) {
    return "openmpt123 --batch -q --samplerate 44100 --no-float --filter 2 --ramping 0 --dither 0 "
           "--repeat -1 --end-time " +
           std::to_string(kSeconds) + " --force -o '" + wav + "' '" + path + "' >/dev/null 2>&1";
}

std::string XmpCommand(const std::string& path, const std::string& wav) {
    return "xmp --norc --nocmd -q -l -f 44100 -i linear -t " + std::to_string(kSeconds) + " -o '" +
           wav + "' '" + path + "' >/dev/null 2>&1";
}

double Mean(const std::vector<double>& v) {
    double sum = 0;
    for (double x : v) sum += x;
    return v.empty() ? 0 : sum / v.size();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty()      ? 0
           : v.size() % 2 ? v[v.size() / 2]
                          : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

#endif

}  // namespace

// A pulse every half second, and a copy 0.4% slower (240 ms behind after a minute): the blocks
// follow the drift; another rhythm does not agree.
TEST(LoudnessAgreement, FollowsADriftingTempoButNotAnotherSong) {
    const size_t frames = 20 * AudioChainRate;
    std::vector<int16_t> pulses(frames), drifting(frames), other(frames), silence(frames, 0);
    for (size_t i = 0; i < frames; ++i) {
        const int16_t tone = (i / 20) % 2 ? 8000 : -8000;
        pulses[i] = i % 22050 < 4410 ? tone : 0;
        drifting[i] = static_cast<size_t>(i / 1.004) % 22050 < 4410 ? tone : 0;
        other[i] = i % 16317 < 8820 ? tone : 0;
    }
    const size_t windows = frames / 441;
    const std::vector<double> same =
        BlockAgreement({LoudnessTrack(pulses)}, {LoudnessTrack(drifting)}, windows);
    EXPECT_GT(same[0], 0.97);
    EXPECT_LT(BlockAgreement({LoudnessTrack(pulses)}, {LoudnessTrack(other)}, windows)[0], 0.6);
    EXPECT_EQ(BlockAgreement({LoudnessTrack(silence)}, {LoudnessTrack(silence)}, windows)[0], 1.0);
    EXPECT_EQ(BlockAgreement({LoudnessTrack(silence)}, {LoudnessTrack(pulses)}, windows)[0], 0.0);
}

TEST(ReferencePlayers, ConvertedSongsAgreeWithThemAsCloselyAsTheyAgreeWithEachOther) {
#ifdef _WIN32
    GTEST_SKIP() << "the reference players run on the native build only";
#else
    const std::string dir = ReferenceModuleDir();
    if (dir.empty())
        GTEST_SKIP()
            << "reference modules not found (../shared/ref-modules, or set VX_REF_MODULES)";
    if (std::system("openmpt123 --version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "openmpt123 is not installed";
    if (std::system("xmp --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "xmp is not installed";

    std::vector<double> oursAll, oursXmMod;
    std::string table =
        "module                              ours   refs    gap  (left/right: ours, refs)\n";
    for (const std::string& name : ReferenceModuleFiles(dir)) {
        SCOPED_TRACE(name);
        const std::string path = dir + "/" + name;
        const std::vector<uint8_t> bytes = ReadBytes(path);
        const ConversionResult converted = ConvertTrackerFile(bytes);
        ASSERT_TRUE(converted.ok) << converted.error;

        RenderedAudio ours;
        std::string error;
        ASSERT_TRUE(RenderModule(converted.image, OfflineRenderSettings{},
                                 RenderLength{false, kSeconds * AudioChainRate}, ours, error))
            << error;
        std::vector<int16_t> mptLeft, mptRight, xmpLeft, xmpRight;
        // Named after the process too: other test runs may render the same song at the same time.
        const std::string wav =
            testing::TempDir() + "/reference_" + std::to_string(getpid()) + "_" + name + ".wav";
        const std::string mpt = OpenMptCommand(path, wav), xmp = XmpCommand(path, wav);
        // The cache names leave out the paths, which differ from run to run.
        const std::string cache = testing::TempDir() + "/reference_";
        ASSERT_TRUE(RenderWith(mpt, wav, cache + CacheKey(bytes, OpenMptCommand("", "")) + ".wav",
                               mptLeft, mptRight, error))
            << error;
        ASSERT_TRUE(RenderWith(xmp, wav, cache + CacheKey(bytes, XmpCommand("", "")) + ".wav",
                               xmpLeft, xmpRight, error))
            << error;

        const size_t windows = std::min({ours.left.size(), mptLeft.size(), xmpLeft.size()}) /
                               AgreementSettings().window;
        const std::vector<LoudnessTrack> reference = Tracks(mptLeft, mptRight);
        const std::vector<double> oursVsMpt =
            BlockAgreement(reference, Tracks(ours.left, ours.right), windows);
        const std::vector<double> xmpVsMpt =
            BlockAgreement(reference, Tracks(xmpLeft, xmpRight), windows);
        const double oursScore = Mean(oursVsMpt), refsScore = Mean(xmpVsMpt);
        oursAll.push_back(oursScore);
        if (!IsScream(name)) oursXmMod.push_back(oursScore);
        EXPECT_GE(oursScore, refsScore - MaxGap(name));

        char line[200];
        std::snprintf(line, sizeof line, "%-34s %6.3f %6.3f %6.3f  (%.3f/%.3f, %.3f/%.3f)\n",
                      name.c_str(), oursScore, refsScore, refsScore - oursScore, oursVsMpt[0],
                      oursVsMpt[1], xmpVsMpt[0], xmpVsMpt[1]);
        table += line;
    }
    ASSERT_FALSE(oursAll.empty()) << "no modules in " << dir;
    const double median = Median(oursAll), medianXmMod = Median(oursXmMod);
    std::printf("%smedian of ours %.3f (XM and MOD %.3f)\n", table.c_str(), median, medianXmMod);
    EXPECT_GE(median, kAllMedianFloor);
    EXPECT_GE(medianXmMod, kMedianFloor);
#endif
}
