/*
 * Collects, per feature name, how many times a conversion met it, the first few places as text,
 * and what each occurrence touches (rows, instruments or tempos), so that measure can later turn
 * those sets into a share of one played pass. Every note call must come before measure for its
 * occurrence to count in the extent. text then prints one line per feature, in the map's
 * alphabetical order of names.
 */
#include "tools/convert/conversion_report.h"

#include <cstdio>

namespace {
constexpr uint32_t kPlacesShown = 3;

// A zero whole gives 0.0% instead of dividing by zero; for example 12 of 640 rows gives 1.9%.
std::string Extent(uint64_t part, uint64_t whole, const char* unit) {
    char text[80];
    std::snprintf(text, sizeof text, "%llu of %llu %s played (%.1f%%)",
                  static_cast<unsigned long long>(part), static_cast<unsigned long long>(whole),
                  unit, whole ? 100.0 * part / whole : 0.0);
    return text;
}

// The instrument each note played in one pass sounds on (a note without an instrument number
// plays the channel's last one).
std::vector<uint32_t> InstrumentsOfPlayedNotes(const TrackerModule& song,
                                               const std::vector<PlayedRow>& played) {
    // last holds each channel's current instrument, 0 until a cell sets one.
    std::vector<uint32_t> last(song.channels, 0), notes;
    for (const PlayedRow& r : played) {
        for (uint32_t c = 0; c < song.channels; ++c) {
            const TrackerCell& cell = song.patterns[r.pattern].cells[r.row * song.channels + c];
            if (cell.instrument) last[c] = cell.instrument;
            // Only note values 1..96 count as played notes; other values neither count nor change
            // last.
            if (cell.note >= 1 && cell.note <= 96) notes.push_back(last[c]);
        }
    }
    return notes;
}
}  // namespace

void ConversionReport::note(const std::string& feature, const std::string& where,
                            const ReportSite& site) {
    Occurrences& o = features_[feature];
    // The separator goes before every place but the first, so three calls give "a; b; c" and later
    // calls add nothing to the text.
    if (o.count < kPlacesShown) o.firstPlaces += (o.count ? "; " : "") + where;
    ++o.count;
    switch (site.kind) {
        case ReportSite::Kind::PatternRow:
            o.rows.insert({site.pattern, site.row});
            break;
        case ReportSite::Kind::Instrument:
            o.instruments.insert(site.value);
            break;
        case ReportSite::Kind::Tempo:
            o.tempos.insert(site.value);
            break;
        case ReportSite::Kind::Song:
            break;
    }
}

uint32_t ConversionReport::count(const std::string& feature) const {
    auto it = features_.find(feature);
    return it == features_.end() ? 0 : it->second.count;
}

void ConversionReport::measure(const TrackerModule& song, const std::vector<PlayedRow>& played) {
    const std::vector<uint32_t> notes = InstrumentsOfPlayedNotes(song, played);
    // A feature noted against instruments is measured in notes even if it also has rows or tempos;
    // a feature noted only with Song sites keeps an empty extent.
    for (auto& [feature, o] : features_) {
        if (!o.instruments.empty()) {
            uint64_t touched = 0;
            for (uint32_t instrument : notes) touched += o.instruments.count(instrument);
            o.extent = Extent(touched, notes.size(), "notes");
        } else if (!o.rows.empty() || !o.tempos.empty()) {
            uint64_t touched = 0;
            for (const PlayedRow& r : played)
                touched += o.rows.count({r.pattern, r.row}) || o.tempos.count(r.tempo);
            o.extent = Extent(touched, played.size(), "rows");
        }
    }
}

std::string ConversionReport::extent(const std::string& feature) const {
    auto it = features_.find(feature);
    return it == features_.end() ? std::string() : it->second.extent;
}

std::string ConversionReport::text() const {
    std::string out;
    for (const auto& [feature, o] : features_) {
        out += feature + ": " + std::to_string(o.count) + (o.count == 1 ? " time" : " times") +
               " (" + o.firstPlaces;
        // The ellipsis marks places beyond the three listed.
        out += o.count > kPlacesShown ? "; ...)" : ")";
        out += o.extent.empty() ? "\n" : "; " + o.extent + "\n";
    }
    return out;
}
