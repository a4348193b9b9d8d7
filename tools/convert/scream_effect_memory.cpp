/*
 * Rewrites zero effect parameters of the ScreamTracker family with the value that the shared
 * memory would hold when each row plays. ScreamMemoryGroup maps a letter to a memory number for
 * each dialect. ResolveScreamMemory walks the played rows in order, keeps the last non-zero
 * parameter of each group for each channel, and writes it into the first play of each
 * zero-parameter cell. Later plays that would read a different value are reported.
 */
#include "tools/convert/scream_effect_memory.h"

#include <array>
#include <string>

namespace {

// Group numbers go up to 12. Each channel keeps one slot per number, indexed by the number itself,
// and slot 0 is unused.
constexpr size_t kGroups = 16;

// Groups numbered 1..; letters sharing a number share one memory. ScreamTracker 3 remembers one
// parameter for nearly every effect: both references take an E00 after G10, H48, J37 or O10 as
// the parameter before it. They differ on Txx (openmpt123 shares it, xmp does not), which is left
// out with the letters that set a value outright.
uint8_t S3mGroup(char letter) {
    switch (letter) {
        case 'D':
        case 'E':
        case 'F':
        case 'G':
        case 'H':
        case 'I':
        case 'J':
        case 'K':
        case 'L':
        case 'O':
        case 'Q':
        case 'R':
        case 'S':
        case 'U':
            return 1;
        default:
            return 0;
    }
}

uint8_t ItGroup(const ScreamDialect& d, char letter) {
    switch (letter) {
        case 'D':
        case 'K':
        case 'L':
            return 1;
        case 'E':
        case 'F':
            return 2;
        case 'G':
            // With compatible Gxx, G keeps its own memory; without it, G shares the memory of E
            // and F.
            return d.compatibleGxx ? 3 : 2;
        case 'I':
            return 4;
        case 'J':
            return 5;
        case 'N':
            return 6;
        case 'O':
            return 7;
        case 'P':
            return 8;
        case 'Q':
            return 9;
        case 'S':
            return 10;
        case 'T':
            return 11;
        case 'W':
            return 12;
        default:
            return 0;
    }
}

}  // namespace

uint8_t ScreamMemoryGroup(const ScreamDialect& dialect, uint8_t effect) {
    // Effects outside 1..26 read no memory.
    if (effect == 0 || effect > 26) return 0;
    const char letter = static_cast<char>('A' + effect - 1);
    return dialect.format == TrackerFormat::IT ? ItGroup(dialect, letter) : S3mGroup(letter);
}

std::vector<TrackerPattern> ResolveScreamMemory(const TrackerModule& song,
                                                const std::vector<PlayedRow>& played,
                                                ConversionReport& report) {
    const ScreamDialect dialect = ScreamDialect::Of(song);
    std::vector<TrackerPattern> out = song.patterns;
    // Every memory starts at 0 for each channel, so a zero parameter met before any non-zero one
    // stays 0.
    std::vector<std::array<uint8_t, kGroups>> last(song.channels, std::array<uint8_t, kGroups>{});
    std::vector<std::vector<bool>> resolved(song.patterns.size());
    for (size_t p = 0; p < song.patterns.size(); ++p)
        resolved[p].assign(song.patterns[p].cells.size(), false);
    for (const PlayedRow& r : played) {
        for (uint32_t c = 0; c < song.channels; ++c) {
            const size_t index = static_cast<size_t>(r.row) * song.channels + c;
            const TrackerCell& cell = song.patterns[r.pattern].cells[index];
            const uint8_t group = ScreamMemoryGroup(dialect, cell.effect);
            if (group == 0) continue;
            // A non-zero parameter is kept as written and becomes the group's memory for the
            // channel's later cells.
            if (cell.param) {
                last[c][group] = cell.param;
                continue;
            }
            // Writes go to the copy while reads come from the song. A cell filled on its first
            // play still reads as zero on later plays, so it is compared rather than remembered.
            uint8_t& param = out[r.pattern].cells[index].param;
            if (!resolved[r.pattern][index]) {
                resolved[r.pattern][index] = true;
                param = last[c][group];
            } else if (param != last[c][group]) {
                report.note(
                    "effect memory differs between plays of a row (the first play's parameter "
                    "is written)",
                    "pattern " + std::to_string(r.pattern) + " row " + std::to_string(r.row) +
                        " channel " + std::to_string(c + 1),
                    ReportSite::Row(r.pattern, r.row));
            }
        }
    }
    return out;
}
