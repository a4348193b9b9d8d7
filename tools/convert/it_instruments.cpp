#include "tools/convert/it_instruments.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>

namespace {

constexpr double kReferenceRate = 8363;  // what C-5 plays at without transposition
constexpr uint32_t kFadeSteps = 1024;    // IT's fade volume, the instrument's fadeOut per tick
constexpr uint32_t kFadeOutScale = 32;   // our player's is 0x8000
constexpr size_t kEnvelopePoints = 12;
constexpr uint8_t kFullEnvelope = 64;

// The relative note and finetune (1/128 semitone) that play C-5 at `rate`.
void SetPitch(TrackerSample& s) {
    const double rate = s.it.rate ? s.it.rate : kReferenceRate;
    const long steps = std::lround(std::log2(rate / kReferenceRate) * 12 * 128);
    const long semitones = std::clamp<long>(std::lround(steps / 128.0), -96, 96);
    s.relativeNote = static_cast<int8_t>(semitones);
    s.finetune = static_cast<int8_t>(std::clamp<long>(steps - semitones * 128, -128, 127));
}

// Folds a global volume factor below one into the data, as 16-bit frames so that quiet samples
// keep their resolution.
void ScaleData(TrackerSample& s, uint32_t sampleVolume64, uint32_t instrumentVolume128) {
    const uint32_t factor = sampleVolume64 * instrumentVolume128;  // 8192 is one
    if (factor >= 64 * 128) return;
    const int32_t widen = s.sixteenBit ? 1 : 256;
    for (int16_t& v : s.data)
        v = static_cast<int16_t>(static_cast<int32_t>(v) * widen * static_cast<int32_t>(factor) /
                                 (64 * 128));
    s.sixteenBit = true;
}

std::string Where(size_t instrument, bool sampleMode) {
    return (sampleMode ? "sample " : "instrument ") + std::to_string(instrument + 1);
}

void AdaptSample(TrackerSample& s, const TrackerInstrument& ins, bool sampleMode,
                 const std::string& where, const ReportSite& site, ConversionReport& report) {
    SetPitch(s);
    ScaleData(s, s.it.globalVolume, sampleMode ? 128 : ins.it.globalVolume);
    if (ins.it.panningOn) s.panning = static_cast<uint8_t>(ins.it.defaultPanning * 255 / 64);
    if (s.data.empty()) return;
    if (s.it.stereo) report.note("stereo sample (its two sides mixed into one)", where, site);
    if (s.it.sustainLoop != TrackerLoop::None) {
        if (s.loop == TrackerLoop::None) {
            s.loop = s.it.sustainLoop;
            s.loopStart = s.it.sustainStart;
            s.loopLength = s.it.sustainLength;
            report.note("sample sustain loop (plays on after the note's release)", where, site);
        } else {
            report.note("sample sustain loop beside a loop (the loop plays from the start)", where,
                        site);
        }
    }
}

void ReportInstrument(const TrackerInstrument& ins, const std::string& where,
                      const ReportSite& site, ConversionReport& report) {
    static const char* const kNewNoteActions[4] = {
        nullptr, "new-note action continue (the old note is cut: one voice per channel)",
        "new-note action note off (the old note is cut: one voice per channel)",
        "new-note action fade (the old note is cut: one voice per channel)"};
    if (ins.it.newNoteAction > 0 && ins.it.newNoteAction < 4)
        report.note(kNewNoteActions[ins.it.newNoteAction], where, site);
    if (ins.it.duplicateCheck)
        report.note("duplicate-check action (the channel's one voice is always replaced)", where,
                    site);
    if (ins.it.filter) report.note("resonant filter (plays unfiltered)", where, site);
    if (ins.it.filterEnvelope) report.note("filter envelope (plays unfiltered)", where, site);
    if (ins.it.pitchEnvelope) report.note("pitch envelope (not played)", where, site);
    if (ins.it.volumeSwing || ins.it.panSwing)
        report.note("volume or pan swing (every note plays at the instrument's own)", where, site);
    if (ins.it.volumeSustainLoop || ins.it.panningSustainLoop)
        report.note("envelope sustain loop over several points (held on its first point)", where,
                    site);
    if (ins.it.envelopePointsDropped)
        report.note("envelope of more than 12 points (ends at the 12th)", where, site);
}

// Each transposed key plays a copy of its sample whose relative note carries the transposition.
void SeparateTranspositions(TrackerInstrument& ins) {
    std::map<std::pair<uint8_t, int8_t>, uint8_t> copies;
    for (int n = 0; n < 96; ++n) {
        const int8_t shift = ins.it.noteShift[n];
        if (shift == 0 || ins.keymap[n] >= ins.samples.size()) continue;
        const auto key = std::make_pair(ins.keymap[n], shift);
        auto found = copies.find(key);
        if (found == copies.end()) {
            TrackerSample copy = ins.samples[ins.keymap[n]];
            copy.relativeNote = static_cast<int8_t>(std::clamp(copy.relativeNote + shift, -96, 96));
            ins.samples.push_back(std::move(copy));
            found = copies.emplace(key, static_cast<uint8_t>(ins.samples.size() - 1)).first;
        }
        ins.keymap[n] = found->second;
        ins.it.noteShift[n] = 0;
    }
}

// Keys without a sample play a silent one.
void SilenceUnmappedKeys(TrackerInstrument& ins) {
    const size_t silent = ins.samples.size();
    bool any = false;
    for (uint8_t& k : ins.keymap) {
        if (k >= silent) {
            k = static_cast<uint8_t>(silent);
            any = true;
        }
    }
    if (any) ins.samples.emplace_back();
}

// IT starts the fade-out of a note at its release when the volume envelope loops or is off,
// and otherwise where the envelope ends; our player fades from the release only.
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

int ItChannelPan(uint8_t pan64) {
    if (pan64 > 64) return 0;
    return std::clamp((static_cast<int>(pan64) - 32) * 127 / 32, -127, 127);
}

TrackerModule AdaptItSong(const TrackerModule& song, ConversionReport& report) {
    TrackerModule out = song;
    const bool sampleMode = !(song.it.flags & 0x04);
    for (size_t i = 0; i < out.instruments.size(); ++i) {
        TrackerInstrument& ins = out.instruments[i];
        const std::string where = Where(i, sampleMode);
        const ReportSite site = ReportSite::OfInstrument(static_cast<uint32_t>(i + 1));
        for (TrackerSample& s : ins.samples) AdaptSample(s, ins, sampleMode, where, site, report);
        ReportInstrument(ins, where, site, report);
        SeparateTranspositions(ins);
        SilenceUnmappedKeys(ins);
        AdaptFadeOut(ins);
    }
    for (size_t c = 0; c < song.it.channelVolume.size(); ++c) {
        if (song.it.channelVolume[c] != 64)
            report.note("channel volume below full (played at full)",
                        "channel " + std::to_string(c + 1));
    }
    return out;
}
