#pragma once
// What a conversion could not carry over: features the VXmu format cannot express, with where
// they occur, how often, and how much of the song they touch. An empty report means the song
// converted completely.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tools/convert/song_walk.h"
#include "tools/convert/tracker_module.h"

// What one occurrence of a feature touches: a pattern row, the notes of an instrument, the rows
// played at a tempo, or nothing that can be measured.
struct ReportSite {
    enum class Kind { Song, PatternRow, Instrument, Tempo };
    Kind kind = Kind::Song;
    uint32_t pattern = 0, row = 0;  // PatternRow
    uint32_t value = 0;             // Instrument: 1-based number; Tempo: the source tempo

    static ReportSite Row(uint32_t pattern, uint32_t row) {
        return {Kind::PatternRow, pattern, row, 0};
    }
    static ReportSite OfInstrument(uint32_t number) { return {Kind::Instrument, 0, 0, number}; }
    static ReportSite AtTempo(uint32_t tempo) { return {Kind::Tempo, 0, 0, tempo}; }
};

class ConversionReport {
public:
    // Records one occurrence of a feature at a place ("pattern 3 row 12 channel 2", "instrument
    // 4").
    void note(const std::string& feature, const std::string& where,
              const ReportSite& site = ReportSite());
    bool empty() const { return features_.empty(); }
    uint32_t count(const std::string& feature) const;
    // Measures each feature's extent over one pass of the song: the rows played that it touches,
    // or for an instrument's feature the notes played on it.
    void measure(const TrackerModule& song, const std::vector<PlayedRow>& played);
    // The extent measured for a feature ("12 of 640 rows played (1.9%)"); empty when not measured.
    std::string extent(const std::string& feature) const;
    // One line per feature: its name, how often, the first few places and its extent.
    std::string text() const;

private:
    struct Occurrences {
        uint32_t count = 0;
        std::string firstPlaces;
        std::set<std::pair<uint32_t, uint32_t>> rows;  // (pattern, row)
        std::set<uint32_t> instruments, tempos;
        std::string extent;
    };
    std::map<std::string, Occurrences> features_;
};
