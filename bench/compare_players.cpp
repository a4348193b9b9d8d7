// Renders the reference tracker songs in-process with our chain (the song converted by the
// converter's library, then the offline renderer: player, sound system, float mixer), with libxmp
// and with libopenmpt, all at 44.1 kHz, 16-bit stereo, linear interpolation, and prints how many
// times faster than real time each one renders and our ratios to the others.
//
// usage: bench_compare [MODULE_DIR] [--seconds S] [--runs N]
//   MODULE_DIR defaults to VX_REF_MODULES, else ../shared/ref-modules beside the source tree.
// The runs are interleaved (each round renders every song with every player, in rotating order),
// so machine noise falls on all alike; each figure is the median of the rounds. Times are the
// thread's CPU time: loading the module (ours: the converted image) and rendering.

#include <libopenmpt/libopenmpt.hpp>
#include <xmp.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tools/common/file_bytes.h"
#include "tools/common/offline_render.h"
#include "tools/convert/convert_tracker_file.h"

#ifndef VX_DEFAULT_REF_MODULES
#define VX_DEFAULT_REF_MODULES "../shared/ref-modules"
#endif

namespace {

constexpr uint32_t Rate = 44100;
constexpr uint32_t BlockFrames = 4096;

double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

struct Song {
    std::string name;
    std::vector<uint8_t> original;   // the tracker file, for libxmp and libopenmpt
    std::vector<uint8_t> converted;  // our module image
};

// One render of frames frames; false when the player refused the song.
using Render = std::function<bool(const Song&, uint64_t frames)>;

// Keeps a rendered block from being optimised away.
volatile int32_t sink;

bool RenderOurs(const Song& song, uint64_t frames) {
    bool wrapped = false;
    std::string error;
    return StreamModule(
        song.converted, OfflineRenderSettings{}, RenderLength{false, frames},
        [](const int16_t* left, const int16_t* right, uint32_t n) {
            sink = left[n - 1] + right[n - 1];
        },
        wrapped, error);
}

bool RenderXmp(const Song& song, uint64_t frames) {
    xmp_context context = xmp_create_context();
    bool ok = xmp_load_module_from_memory(context, song.original.data(),
                                          static_cast<long>(song.original.size())) == 0;
    if (ok) {
        ok = xmp_start_player(context, Rate, 0) == 0;
        xmp_set_player(context, XMP_PLAYER_INTERP, XMP_INTERP_LINEAR);
        std::vector<int16_t> block(2 * BlockFrames);
        for (uint64_t done = 0; ok && done < frames; done += BlockFrames) {
            // Loops the song for ever: a render is as long as asked.
            ok = xmp_play_buffer(context, block.data(), static_cast<int>(block.size() * 2), 0) == 0;
            sink = block.back();
        }
        xmp_end_player(context);
        xmp_release_module(context);
    }
    xmp_free_context(context);
    return ok;
}

bool RenderOpenmpt(const Song& song, uint64_t frames) {
    std::ostringstream log;
    try {
        openmpt::module module(song.original, log);
        module.set_repeat_count(-1);
        module.set_render_param(openmpt::module::RENDER_INTERPOLATIONFILTER_LENGTH, 2);  // linear
        std::vector<int16_t> block(2 * BlockFrames);
        for (uint64_t done = 0; done < frames; done += BlockFrames) {
            if (module.read_interleaved_stereo(Rate, BlockFrames, block.data()) == 0) return false;
            sink = block.back();
        }
    } catch (const openmpt::exception&) {
        return false;
    }
    return true;
}

struct Player {
    const char* name;
    Render render;
};

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::vector<std::string> ModuleNames(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            auto endsWith = [&](const char* ext) {
                const std::string tail(ext);
                return name.size() > tail.size() &&
                       name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
            };
            if (endsWith(".xm") || endsWith(".mod")) names.push_back(name);
        }
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

int Usage() {
    std::fprintf(stderr, "usage: bench_compare [MODULE_DIR] [--seconds S] [--runs N]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string dir;
    if (const char* env = std::getenv("VX_REF_MODULES")) dir = env;
    uint32_t seconds = 120;
    uint32_t runs = 5;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--seconds" || arg == "--runs") && i + 1 < argc) {
            const long value = std::strtol(argv[++i], nullptr, 10);
            if (value <= 0) return Usage();
            (arg == "--seconds" ? seconds : runs) = static_cast<uint32_t>(value);
        } else if (!arg.empty() && arg[0] != '-') {
            dir = arg;
        } else {
            return Usage();
        }
    }
    if (dir.empty()) dir = VX_DEFAULT_REF_MODULES;

    std::vector<Song> songs;
    for (const std::string& name : ModuleNames(dir)) {
        Song song{name, {}, {}};
        if (!ReadFileBytes(dir + "/" + name, song.original)) continue;
        ConversionResult converted = ConvertTrackerFile(song.original);
        if (!converted.ok) {
            std::fprintf(stderr, "%s: not converted: %s\n", name.c_str(), converted.error.c_str());
            continue;
        }
        song.converted = std::move(converted.image);
        songs.push_back(std::move(song));
    }
    if (songs.empty()) {
        std::fprintf(stderr, "bench_compare: no convertible modules in %s\n", dir.c_str());
        return 1;
    }

    const Player players[] = {
        {"ours", RenderOurs}, {"libxmp", RenderXmp}, {"libopenmpt", RenderOpenmpt}};
    constexpr size_t PlayerCount = sizeof players / sizeof players[0];
    const uint64_t frames = uint64_t{Rate} * seconds;
    // times[song][player]: seconds of CPU per run.
    std::vector<std::vector<std::vector<double>>> times(
        songs.size(), std::vector<std::vector<double>>(PlayerCount));
    std::vector<std::vector<bool>> failed(songs.size(), std::vector<bool>(PlayerCount, false));
    for (uint32_t run = 0; run < runs; ++run) {
        for (size_t s = 0; s < songs.size(); ++s) {
            for (size_t k = 0; k < PlayerCount; ++k) {
                const size_t p = (k + run + s) % PlayerCount;
                const double start = ThreadSeconds();
                if (!players[p].render(songs[s], frames)) failed[s][p] = true;
                times[s][p].push_back(ThreadSeconds() - start);
            }
        }
    }

    std::printf(
        "%u s of audio per render, 44.1 kHz 16-bit stereo, linear interpolation; median of %u "
        "runs\n\n",
        seconds, runs);
    std::printf(
        "| song | ours (x real time) | libxmp | libopenmpt | ours / libxmp | ours / libopenmpt "
        "|\n");
    std::printf("|---|---:|---:|---:|---:|---:|\n");
    double worstXmp = 1e30, worstOpenmpt = 1e30;
    for (size_t s = 0; s < songs.size(); ++s) {
        double speed[PlayerCount];
        for (size_t p = 0; p < PlayerCount; ++p) speed[p] = seconds / Median(times[s][p]);
        const double xmpRatio = speed[0] / speed[1];
        const double openmptRatio = speed[0] / speed[2];
        worstXmp = std::min(worstXmp, xmpRatio);
        worstOpenmpt = std::min(worstOpenmpt, openmptRatio);
        std::printf("| %s | %.0f | %.0f | %.0f | %.2f | %.2f |", songs[s].name.c_str(), speed[0],
                    speed[1], speed[2], xmpRatio, openmptRatio);
        for (size_t p = 0; p < PlayerCount; ++p)
            if (failed[s][p]) std::printf(" %s failed", players[p].name);
        std::printf("\n");
    }
    std::printf("\nlowest ratio: %.2f to libxmp, %.2f to libopenmpt\n", worstXmp, worstOpenmpt);
    return 0;
}
