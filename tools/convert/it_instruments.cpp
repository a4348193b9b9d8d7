#include "tools/convert/it_instruments.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <utility>

namespace {

constexpr uint32_t kFadeSteps = 1024;   // IT's fade volume, less the instrument's fadeOut per tick
constexpr uint32_t kFadeOutScale = 32;  // our player's is 0x8000
constexpr size_t kEnvelopePoints = 12;
constexpr uint8_t kFullEnvelope = 64;
constexpr uint8_t kFullSampleVolume = 64, kFullInstrumentVolume = 128;

// Folds the sample's and the instrument's global volume into the data, as 16-bit frames so that
// quiet samples keep their resolution.
void ScaleData(TrackerSample& s, uint32_t instrumentVolume) {
    const uint32_t factor = s.globalVolume * instrumentVolume;
    s.globalVolume = kFullSampleVolume;
    if (factor >= kFullSampleVolume * kFullInstrumentVolume) return;
    const int32_t widen = s.sixteenBit ? 1 : 256;
    for (int16_t& v : s.data)
        v = static_cast<int16_t>(v * widen * static_cast<int32_t>(factor) /
                                 static_cast<int32_t>(kFullSampleVolume * kFullInstrumentVolume));
    s.sixteenBit = true;
}

// Returns what the sample's sustain loop becomes, for the report; null without one.
const char* AdaptSample(TrackerSample& s, const TrackerInstrument& ins, bool instrumentMode) {
    ScaleData(s, instrumentMode ? ins.globalVolume : kFullInstrumentVolume);
    if (ins.defaultPanOn) {
        s.panning = static_cast<uint8_t>(std::min(ins.defaultPan * 4, 255));
        s.panningOn = true;
    }
    if (s.data.empty() || s.sustainLoop == TrackerLoop::None) return nullptr;
    if (s.loop != TrackerLoop::None)
        return "sample sustain loop beside a loop (the loop plays from the start)";
    s.loop = s.sustainLoop;
    s.loopStart = s.sustainStart;
    s.loopLength = s.sustainLength;
    return "sample sustain loop (plays on after the note's release)";
}

// Our envelopes hold a sustain point, not a sustain loop, and at most 12 points.
void AdaptEnvelope(TrackerEnvelope& e, const std::string& where, const ReportSite& site,
                   ConversionReport& report) {
    if (e.on && e.sustainOn && e.sustainEnd != e.sustain)
        report.note("envelope sustain loop over several points (held on its first point)", where,
                    site);
    if (e.points.size() > kEnvelopePoints) {
        if (e.on) report.note("envelope of more than 12 points (ends at the 12th)", where, site);
        e.points.resize(kEnvelopePoints);
    }
}

void ReportInstrument(const TrackerInstrument& ins, const std::string& where,
                      const ReportSite& site, ConversionReport& report) {
    static const char* const kNewNoteActions[4] = {
        nullptr, "new-note action continue (the old note is cut: one voice per channel)",
        "new-note action note off (the old note is cut: one voice per channel)",
        "new-note action fade (the old note is cut: one voice per channel)"};
    if (ins.newNoteAction > 0 && ins.newNoteAction < 4)
        report.note(kNewNoteActions[ins.newNoteAction], where, site);
    if (ins.duplicateCheck)
        report.note("duplicate-check action (the channel's one voice is always replaced)", where,
                    site);
    const bool cutoff = (ins.filterCutoff & 0x80) && (ins.filterCutoff & 0x7F) < 127;
    const bool resonance = (ins.filterResonance & 0x80) && (ins.filterResonance & 0x7F) > 0;
    if (cutoff || resonance) report.note("resonant filter (plays unfiltered)", where, site);
    if (ins.pitchEnvelope.on)
        report.note(ins.filterEnvelope ? "filter envelope (plays unfiltered)"
                                       : "pitch envelope (not played)",
                    where, site);
    if (ins.volumeSwing || ins.panSwing)
        report.note("volume or pan swing (every note plays at the instrument's own)", where, site);
}

// Each transposed key plays a copy of its sample tuned by the transposition.
void SeparateTranspositions(TrackerInstrument& ins) {
    std::map<std::pair<uint8_t, int>, uint8_t> copies;
    for (int n = 0; n < kScreamLastNote; ++n) {
        if (ins.noteMap[n] == 0 || ins.screamKeymap[n] >= ins.samples.size()) continue;
        const int shift = ins.noteMap[n] - (n + 1);
        const auto key = std::make_pair(ins.screamKeymap[n], shift);
        auto found = copies.find(key);
        if (found == copies.end()) {
            TrackerSample copy = ins.samples[ins.screamKeymap[n]];
            copy.stereo = false;  // reported once, for the sample itself
            copy.c4Speed = static_cast<uint32_t>(
                std::min(std::lround(copy.c4Speed * std::exp2(shift / 12.0)), 0x7FFFFFFFL));
            ins.samples.push_back(std::move(copy));
            found = copies.emplace(key, static_cast<uint8_t>(ins.samples.size() - 1)).first;
        }
        ins.screamKeymap[n] = found->second;
        ins.noteMap[n] = 0;
    }
}

// Keys without a sample play a silent one.
void SilenceUnmappedKeys(TrackerInstrument& ins) {
    const size_t silent = ins.samples.size();
    bool any = false;
    for (uint8_t& k : ins.screamKeymap) {
        if (k >= silent) {
            k = static_cast<uint8_t>(silent);
            any = true;
        }
    }
    if (any) ins.samples.emplace_back();
}

// IT starts the fade-out of a note at its release when the volume envelope loops or is off, and
// otherwise where the envelope ends; our player fades from the release only.
void AdaptFadeOut(TrackerInstrument& ins) {
    TrackerEnvelope& e = ins.volumeEnvelope;
    if (!e.on) {
        // A released note without envelope keeps playing (and fades); our player would silence
        // it at once without one, so the instrument gets a flat one.
        e = TrackerEnvelope();
        e.on = true;
        e.points.push_back(TrackerEnvelopePoint{0, kFullEnvelope});
    } else if (!e.loopOn && ins.fadeOut && e.points.size() < kEnvelopePoints) {
        // The fade from the envelope's end is a straight line to 0 over 1024 / fadeOut ticks:
        // one more point.
        const uint32_t ticks = (kFadeSteps + ins.fadeOut - 1) / ins.fadeOut;
        const uint32_t end = std::min<uint32_t>(e.points.back().tick + ticks, 0x7FFF);
        e.points.push_back(TrackerEnvelopePoint{static_cast<uint16_t>(end), 0});
        ins.fadeOut = 0;
        return;
    }
    ins.fadeOut = static_cast<uint16_t>(std::min<uint32_t>(ins.fadeOut * kFadeOutScale, 0xFFFF));
}

}  // namespace

TrackerModule AdaptItSong(const TrackerModule& song, ConversionReport& report) {
    TrackerModule out = song;
    for (size_t i = 0; i < out.instruments.size(); ++i) {
        TrackerInstrument& ins = out.instruments[i];
        const std::string where =
            (song.instrumentMode ? "instrument " : "sample ") + std::to_string(i + 1);
        const ReportSite site = ReportSite::OfInstrument(static_cast<uint32_t>(i + 1));
        std::set<std::string> sustainLoops;  // one line per instrument
        for (TrackerSample& s : ins.samples) {
            if (const char* feature = AdaptSample(s, ins, song.instrumentMode))
                sustainLoops.insert(feature);
        }
        for (const std::string& feature : sustainLoops) report.note(feature, where, site);
        ReportInstrument(ins, where, site, report);
        AdaptEnvelope(ins.volumeEnvelope, where, site, report);
        AdaptEnvelope(ins.panningEnvelope, where, site, report);
        if (song.instrumentMode) {
            SeparateTranspositions(ins);
            SilenceUnmappedKeys(ins);
        }
        AdaptFadeOut(ins);
    }
    for (size_t c = 0; c < song.channels && c < song.channelSettings.size(); ++c) {
        if (song.channelSettings[c].volume < 64 && !song.channelSettings[c].disabled)
            report.note("channel volume below full (played at full)",
                        "channel " + std::to_string(c + 1));
    }
    return out;
}
