#include "tools/convert/tempo_dither.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "player/effect_command.h"
#include "tools/convert/free_effect_column.h"
#include "tools/convert/playable_tempo.h"
#include "tools/convert/row_visits.h"

namespace {

constexpr uint8_t kSetTempo = static_cast<uint8_t>(EffectCommand::SetTempo);
constexpr uint32_t kRefinementPasses = 4;
// Each try plays the whole song through; past this many row visits in all the refinement costs
// too much and is left out.
constexpr uint64_t kRefinementVisits = 20000000;
constexpr double kFramesPerMs = 44.1;

// One visit of a pattern row, with what it lasts in the references.
struct TimedVisit {
    uint32_t row = 0;  // index into the song's pattern rows, all patterns in a row
    uint32_t ticks = 0;
    int64_t referenceFrames = 0;
    TempoPair choices;
    bool startsRun = false;  // the first row of a pattern's run of rows
};

struct Score {
    int64_t worst = 0;
    double squares = 0;
    bool operator<(const Score& o) const {
        return worst != o.worst ? worst < o.worst : squares < o.squares;
    }
};

bool HasTempoCommand(const PatternCell& cell) {
    return (cell.effect1 & CellEffectMask) == kSetTempo || cell.effect2 == kSetTempo;
}

class Dither {
public:
    Dither(std::vector<TimedVisit> visits, std::vector<bool> writable, uint8_t initialTempo)
        : visits_(std::move(visits)),
          writable_(std::move(writable)),
          initial_(initialTempo),
          tempo_(writable_.size(), 0),
          visitCount_(writable_.size(), 0),
          choices_(writable_.size()) {
        for (const TimedVisit& v : visits_) {
            if (++visitCount_[v.row] == 1) choices_[v.row] = v.choices;
        }
    }

    // Chooses every row's tempo: first row by row in play order, each as near the references'
    // row start as it can come (a row played more than once as near its run's start as it can,
    // so that each visit leaves little behind); then rows played more than once are tried with
    // their other choice, the rows played once following again row by row.
    void choose() {
        Score best = simulate();
        uint64_t tries = 0;
        for (uint32_t count : visitCount_) tries += count > 1;
        const uint32_t passes =
            kRefinementPasses * tries * visits_.size() <= kRefinementVisits ? kRefinementPasses : 0;
        for (uint32_t pass = 0; pass < passes; ++pass) {
            bool improved = false;
            for (uint32_t row = 0; row < tempo_.size(); ++row) {
                if (visitCount_[row] < 2 || !writable_[row]) continue;
                const TempoPair& pair = choices_[row];
                if (pair.shorter == pair.longer) continue;
                const std::vector<uint8_t> kept = tempo_;
                tempo_[row] = tempo_[row] == pair.shorter ? pair.longer : pair.shorter;
                const Score tried = simulate();
                if (tried < best) {
                    best = tried;
                    improved = true;
                } else {
                    tempo_ = kept;
                }
            }
            if (!improved) break;
        }
        worst_ = simulate().worst;
    }

    // Writes the chosen tempos where a visit enters a row at another tempo, or where the row
    // already sets one.
    void write(const std::vector<uint32_t>& rowBase, ModuleContent& out, uint32_t channels,
               ConversionReport& report) const {
        std::vector<bool> needed(tempo_.size(), false), wanted(tempo_.size(), false);
        uint8_t t = initial_;
        int64_t error = 0;
        for (const TimedVisit& v : visits_) {
            if (tempo_[v.row] && tempo_[v.row] != t) needed[v.row] = true;
            if (!writable_[v.row] && Nearest(v, error) != t) wanted[v.row] = true;
            if (tempo_[v.row]) t = tempo_[v.row];
            error += Frames(v, t);
        }
        char feature[120];
        std::snprintf(feature, sizeof feature,
                      "tempo changes added to follow the references' tick (worst row-start error "
                      "%.1f ms)",
                      worst_ / kFramesPerMs);
        for (uint32_t p = 0; p < out.patterns.size() && p + 1 < rowBase.size(); ++p) {
            ModulePattern& pattern = out.patterns[p];
            for (uint32_t r = 0; r < pattern.rows && rowBase[p] + r < rowBase[p + 1]; ++r) {
                const uint32_t row = rowBase[p] + r;
                if (wanted[row]) {
                    report.note(
                        "tempo change needed on a row without a free effect column (the row "
                        "keeps the tempo before it)",
                        Place(p, r), ReportSite::Row(p, r));
                }
                if (!tempo_[row]) continue;
                bool set = false;
                for (uint32_t c = 0; c < channels; ++c) {
                    PatternCell& cell = pattern.cell(r, c, channels);
                    if ((cell.effect1 & CellEffectMask) == kSetTempo) cell.param1 = tempo_[row];
                    if (cell.effect2 == kSetTempo) cell.param2 = tempo_[row];
                    set = set || HasTempoCommand(cell);
                }
                for (uint32_t c = 0; c < channels && needed[row] && !set; ++c) {
                    set = AddEffectCommand(pattern.cell(r, c, channels), kSetTempo, tempo_[row]);
                    if (set) report.note(feature, Place(p, r), ReportSite::Row(p, r));
                }
            }
        }
    }

private:
    static std::string Place(uint32_t pattern, uint32_t row) {
        return "pattern " + std::to_string(pattern) + " row " + std::to_string(row);
    }

    static int64_t Frames(const TimedVisit& v, uint8_t tempo) {
        return static_cast<int64_t>(v.ticks) * OurTickFrames(tempo) - v.referenceFrames;
    }

    // The choice that ends the visit nearest the references, the shorter one on a tie.
    static uint8_t Nearest(const TimedVisit& v, int64_t error) {
        const uint8_t s = v.choices.shorter, l = v.choices.longer;
        return std::llabs(error + Frames(v, s)) <= std::llabs(error + Frames(v, l)) ? s : l;
    }

    // Plays the visits through: a writable row takes its tempo, chosen here when the row is
    // played once (or not chosen yet); other rows keep the tempo before them.
    Score simulate() {
        Score s;
        uint8_t t = initial_;
        int64_t error = 0, run = 0;
        for (const TimedVisit& v : visits_) {
            const int64_t distance = std::llabs(error);
            if (distance > s.worst) s.worst = distance;
            s.squares += static_cast<double>(error) * error;
            if (v.startsRun) run = 0;
            if (writable_[v.row]) {
                // A row played once follows the song's error; a row played again first follows
                // the error of its own run, which then leaves as little behind as it can on
                // every visit.
                if (visitCount_[v.row] == 1) {
                    tempo_[v.row] = Nearest(v, error);
                } else if (!tempo_[v.row]) {
                    tempo_[v.row] = Nearest(v, run);
                }
                t = tempo_[v.row];
            }
            error += Frames(v, t);
            run += Frames(v, t);
        }
        return s;
    }

    std::vector<TimedVisit> visits_;
    std::vector<bool> writable_;
    uint8_t initial_;
    std::vector<uint8_t> tempo_;  // per row: the tempo it sets, 0 for none
    std::vector<uint32_t> visitCount_;
    std::vector<TempoPair> choices_;  // per row: those of its first visit
    int64_t worst_ = 0;
};

}  // namespace

void DitherTempo(const TrackerModule& song, const std::vector<PlayedRow>& played,
                 ModuleContent& out, ConversionReport& report) {
    // Row indices: the rows of pattern p are rowBase[p] .. rowBase[p + 1] - 1, as converted.
    std::vector<uint32_t> rowBase{0};
    for (const ModulePattern& p : out.patterns) rowBase.push_back(rowBase.back() + p.rows);
    std::vector<bool> writable(rowBase.back(), false);
    for (uint32_t p = 0; p < out.patterns.size(); ++p) {
        for (uint32_t r = 0; r < out.patterns[p].rows; ++r) {
            for (uint32_t c = 0; c < song.channels; ++c) {
                const PatternCell& cell = out.patterns[p].cell(r, c, song.channels);
                if (HasFreeEffectColumn(cell) || HasTempoCommand(cell))
                    writable[rowBase[p] + r] = true;
            }
        }
    }
    std::vector<TimedVisit> visits;
    const PlayedRow* previous = nullptr;
    for (const RowVisit& visit : RowVisits(song, played)) {
        const PlayedRow& r = played[visit.played];
        const bool startsRun =
            !previous || previous->order != r.order || previous->row + 1 != r.row;
        previous = &r;
        if (r.pattern >= out.patterns.size() || r.row >= out.patterns[r.pattern].rows) continue;
        TimedVisit v;
        v.row = rowBase[r.pattern] + r.row;
        v.ticks = visit.ticks;
        v.referenceFrames = static_cast<int64_t>(visit.ticks) * ReferenceTickFrames(r.tempo);
        v.choices = BracketingTempos(r.tempo);
        v.startsRun = startsRun;
        visits.push_back(v);
    }
    if (visits.empty()) return;
    Dither dither(std::move(visits), std::move(writable), out.initialTempo);
    dither.choose();
    dither.write(rowBase, out, song.channels, report);
}
