/*
 * Plays song files one after another through the vx_song API while reading single keys from the
 * terminal. RunPlay takes the --loop count out of the arguments itself and parses the rest. It
 * then loads, starts and frees each song in a loop whose index can step back as well as forward.
 * PlaySong polls keys, applies pause, order jumps and volume, and redraws a status line. The
 * PlayState shared between them carries the volume from song to song.
 */
#include "tools/vxplay/play_command.h"

#include <chrono>
#include <cmath>
#include <thread>

#include "api/glassgarden.h"
#include "tools/common/command_line.h"
#include "tools/common/exit_codes.h"
#include "tools/common/file_bytes.h"
#include "tools/common/terminal.h"
#include "tools/vxplay/key_reader.h"

namespace {

const char* const Usage = "usage: vxplay FILE... [--loop [N]] [--quiet]\n";

// How often the keys and the position are looked at, and the status line redrawn.
constexpr int KeyWaitMs = 10;
// The key wait paces the loop at about 10 ms per turn, but the status line is redrawn only once
// per 100 ms.
constexpr auto StatusInterval = std::chrono::milliseconds(100);
constexpr int VolumeStep = 16;
constexpr int MeterWidth = 10;
constexpr double MeterFloorDb = -40.0;
// After the song's end is heard, the output plays silence this long before it is closed: the
// heard position counts a frame as heard once the device took it, but behind DirectSound's play
// cursor Wine and the system's mixer still hold some (16 to 44 ms measured), and closing the
// device drops them. The rest is headroom for a busy machine.
constexpr auto EndDrain = std::chrono::milliseconds(200);

int UsageError(std::FILE* err, const std::string& message) {
    std::fprintf(err, "vxplay: %s\n%s", message.c_str(), Usage);
    return ExitUsage;
}

// What ends a song's playing.
enum class After { Next, Previous, Quit };

struct PlayState {
    int loops = 1;  // passes to play; 0 for ever
    int volume = 255;
    std::FILE* status = nullptr;  // where the status line goes; null for none
};

// Formats seconds as minutes:seconds and drops the fraction: 125.7 gives 2:05, and any negative
// value gives --:--.
std::string Clock(double seconds) {
    if (seconds < 0) return "--:--";
    long whole = static_cast<long>(seconds);
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
    return text;
}

// Maps a linear peak onto a 10-cell bar spanning -40 to 0 dB, rounded to the nearest cell. For
// example, 0.1 is -20 dB, and (-20+40)/40*10+0.5 = 5.5, which gives five # and five dots. Zero or
// less shows an empty bar, and peaks above 1 are clamped to a full one.
std::string Meter(float peak) {
    double db = peak > 0 ? 20.0 * std::log10(peak) : MeterFloorDb;
    int filled = static_cast<int>((db - MeterFloorDb) / -MeterFloorDb * MeterWidth + 0.5);
    if (filled < 0) filled = 0;
    if (filled > MeterWidth) filled = MeterWidth;
    return std::string(static_cast<size_t>(filled), '#') +
           std::string(static_cast<size_t>(MeterWidth - filled), '.');
}

void ShowStatus(std::FILE* out, const std::string& file, vx_song* song, const vx_position& at,
                double total, int volume) {
    const char* title = vx_song_title(song);
    // \r goes back to the line's start and \033[K erases what remains of a longer previous line,
    // so the status is rewritten in place.
    std::fprintf(out, "\r%s%s%s  order %d/%d pattern %d row %d  %s/%s  L %s R %s  vol %d%s\033[K",
                 file.c_str(), *title != 0 ? ": " : "", title, at.order, vx_song_order_count(song),
                 at.pattern, at.row, Clock(at.seconds).c_str(), Clock(total).c_str(),
                 Meter(at.peak_left).c_str(), Meter(at.peak_right).c_str(), volume,
                 vx_song_is_paused(song) ? "  [paused]" : "");
    std::fflush(out);
}

After PlaySong(vx_song* song, const std::string& file, PlayState& state, KeyReader& keys) {
    const double total = vx_song_length(song);
    vx_song_set_volume(song, state.volume);
    // Starting one interval in the past makes the first turn draw the status line at once.
    auto lastStatus = std::chrono::steady_clock::now() - StatusInterval;
    for (;;) {
        Key key = keys.read(KeyWaitMs);
        vx_position at;
        // The position is taken before the key is handled, so the end check below sees where the
        // song was, not the result of a jump.
        vx_song_position(song, &at);
        switch (key) {
            case Key::Space:
                if (vx_song_is_paused(song))
                    vx_song_resume(song);
                else
                    vx_song_pause(song);
                break;
            case Key::Left:
                vx_song_set_order(song, at.order > 0 ? at.order - 1 : 0);
                break;
            case Key::Right:
                // When vx_song_set_order refuses the next order (a nonzero result), the song ends
                // as if Next had been pressed.
                if (vx_song_set_order(song, at.order + 1) != 0) return After::Next;
                break;
            case Key::Next:
                return After::Next;
            case Key::Previous:
                return After::Previous;
            case Key::Louder:
            case Key::Softer:
                state.volume += key == Key::Louder ? VolumeStep : -VolumeStep;
                // The volume is clamped to 0..255: from 250, Louder gives 266, which becomes 255;
                // from 10, Softer gives -6, which becomes 0.
                state.volume = state.volume < 0 ? 0 : state.volume > 255 ? 255 : state.volume;
                vx_song_set_volume(song, state.volume);
                break;
            case Key::Quit:
                return After::Quit;
            case Key::None:
            case Key::Other:
                break;
        }
        // With loops at 0, only a key ends the song. Otherwise it ends once the reported pass
        // reaches loops.
        if (state.loops > 0 && at.pass >= state.loops) {
            // The music stopped at the end of its last pass; what follows is silence.
            std::this_thread::sleep_for(EndDrain);
            return After::Next;
        }
        auto now = std::chrono::steady_clock::now();
        if (state.status != nullptr && now - lastStatus >= StatusInterval) {
            ShowStatus(state.status, file, song, at, total, state.volume);
            lastStatus = now;
        }
    }
}

}  // namespace

int RunPlay(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
    // --loop takes a count only when one follows; alone it loops for ever.
    PlayState state;
    std::vector<std::string> rest;
    for (size_t i = 0; i < args.size(); ++i) {
        uint64_t count = 0;
        if (args[i] == "--loop") {
            state.loops = 0;
            // Only a following argument that parses as 1 to 1000000 becomes the count. So --loop 3
            // a.vxm plays three passes, while --loop a.vxm loops for ever and keeps a.vxm as a
            // file.
            if (i + 1 < args.size() && ParseUnsigned(args[i + 1], 1000000, count) && count > 0) {
                state.loops = static_cast<int>(count);
                ++i;
            }
        } else if (args[i].rfind("--loop=", 0) == 0) {
            // Unlike the bare form, --loop= must carry a count; --loop=0 or an unparsable count is
            // a usage error.
            if (!ParseUnsigned(args[i].substr(7), 1000000, count) || count == 0)
                return UsageError(err, "--loop needs a number of passes from 1");
            state.loops = static_cast<int>(count);
        } else {
            rest.push_back(args[i]);
        }
    }
    CommandLine line;
    std::string error;
    if (!line.parse(rest, {{"quiet", 0, false}, {"help", 'h', false}}, error))
        return UsageError(err, error);
    if (line.has("help")) {
        std::fputs(Usage, out);
        return ExitSuccess;
    }
    const std::vector<std::string>& files = line.positionals();
    if (files.empty()) return UsageError(err, "no file given");

    KeyReader keys;
    const bool quiet = line.has("quiet");
    // The status line is drawn only when out is a terminal and --quiet is absent. Otherwise,
    // unless quiet, each song gets one "playing" line.
    state.status = !quiet && IsTerminal(out) ? out : nullptr;
    int result = ExitSuccess;
    for (size_t i = 0; i < files.size();) {
        const std::string& file = files[i];
        std::vector<uint8_t> bytes;
        char reason[256];
        vx_song* song = nullptr;
        if (!ReadFileBytes(file, bytes)) {
            std::fprintf(err, "vxplay: cannot read %s\n", file.c_str());
        } else if ((song = vx_song_load(bytes.data(), bytes.size(), reason, sizeof reason)) ==
                   nullptr) {
            std::fprintf(err, "vxplay: %s: %s\n", file.c_str(), reason);
        }
        // An unreadable or rejected file sets the result to failure and moves on, so later files
        // still play but the exit code stays 1.
        if (song == nullptr) {
            result = ExitFailure;
            ++i;
            continue;
        }
        vx_song_set_passes(song, state.loops);
        // Unlike a bad file, a failure to start playback ends the whole run at once with exit 1.
        if (vx_song_play(song, reason, sizeof reason) != 0) {
            std::fprintf(err, "vxplay: %s\n", reason);
            vx_song_free(song);
            return ExitFailure;
        }
        if (!quiet && state.status == nullptr)
            std::fprintf(out, "playing %s%s%s\n", file.c_str(), *vx_song_title(song) ? ": " : "",
                         vx_song_title(song));
        After after = PlaySong(song, file, state, keys);
        vx_song_free(song);
        if (state.status != nullptr) std::fputc('\n', state.status);
        if (after == After::Quit) break;
        if (after == After::Previous)
            i = i > 0 ? i - 1 : 0;
        else
            ++i;
    }
    return result;
}
