#include "tools/convert/tracker_to_module.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "player/effect_command.h"
#include "player/module_format.h"
#include "tools/convert/byte_reader.h"
#include "tools/convert/effect_mapping.h"
#include "tools/convert/it_instruments.h"
#include "tools/convert/it_portamento_start.h"
#include "tools/convert/it_volume_column.h"
#include "tools/convert/pan_law.h"
#include "tools/convert/playable_tempo.h"
#include "tools/convert/restart_jump.h"
#include "tools/convert/sample_tuning.h"
#include "tools/convert/scream_effect_mapping.h"
#include "tools/convert/scream_effect_memory.h"
#include "tools/convert/song_walk.h"
#include "tools/convert/tempo_dither.h"

namespace {

constexpr uint8_t kTrackerKeyOff = 97;
constexpr uint8_t kTrackerLastNote = 96;
// ProTracker's C-2 and FastTracker 2's C-4 are our AmigaMode note 61 (period 1712); the readers
// number them 49, which is LinearMode's note for the same pitch.
constexpr uint8_t kAmigaNoteOffset = 12;
constexpr uint32_t kDefaultRate = 8363;
constexpr int kHardPan = 127;
constexpr double kTempoTolerancePercent = 0.05;  // closer than this is not worth a line
constexpr uint16_t kOneTickFadeOut = 0xFFFF;     // more than the full fade volume (0x8000)

// Songs in Amiga periods (every MOD, and XMs with the Amiga frequency table) play in AmigaMode,
// where each sample's tuning in Hz carries its finetune; see sample_tuning.h.
bool AmigaPeriods(const TrackerModule& song) {
    return song.format == TrackerFormat::MOD || !song.linearPeriods;
}

std::string Place(size_t pattern, uint32_t row, uint32_t channel) {
    return "pattern " + std::to_string(pattern) + " row " + std::to_string(row) + " channel " +
           std::to_string(channel + 1);
}

// The nearest playable tempo, which the tempo dithering replaces on the rows it times. A tempo
// it cannot play exactly gets a line saying which tempos stand in for it.
uint8_t MapTempo(uint8_t tempo, const std::string& where, ConversionReport& report) {
    const uint8_t playable = PlayableTempo(tempo);
    const double error = TempoErrorPercent(tempo, playable);
    if (std::fabs(error) < kTempoTolerancePercent) return playable;
    const TempoPair pair = BracketingTempos(tempo);
    char feature[200];
    const char* pace = error > 0 ? "fast" : "slow";
    if (pair.shorter != pair.longer) {
        std::snprintf(feature, sizeof feature,
                      "tempo %u alternates %u and %u by row (the tick rate is whole Hz; %u alone "
                      "plays %.2f%% %s against the references' tick)",
                      tempo, pair.longer, pair.shorter, playable, std::fabs(error), pace);
    } else {
        std::snprintf(feature, sizeof feature,
                      "tempo %u plays as %u, %.2f%% %s against the references' tick", tempo,
                      playable, std::fabs(error), pace);
    }
    report.note(feature, where, ReportSite::AtTempo(tempo));
    return playable;
}

uint32_t SongFlagsFor(const TrackerModule& song) {
    uint32_t flags = CentredPanningCommand;  // panning parameters are 0..255 with 128 the centre
    if (song.format == TrackerFormat::MOD) return flags | AmigaLimits;  // AmigaMode
    if (song.amigaLimits && !song.linearPeriods) flags |= AmigaLimits;
    if (song.fastVolumeSlides) flags |= RowTimeVolumeSlides;
    return flags | (song.linearPeriods ? LinearMode : 0);  // LinearMode or AmigaMode
}

// For the linear pan law a set panning takes the pan that gives its ratio; a slide moves the pan
// through our law's positions and leaves the level where the instrument put it.
void MapPanningCommand(MappedEffect& e, PanLaw law, const std::string& where,
                       const ReportSite& site, ConversionReport& report) {
    if (law != PanLaw::Linear) return;
    switch (static_cast<EffectCommand>(e.command)) {
        case EffectCommand::SetPanning:
            e.param = LinearPanningParameter(e.param);
            break;
        case EffectCommand::PanningSlide:
        case EffectCommand::PanningSlideLeft:
        case EffectCommand::PanningSlideRight:
            report.note(
                "panning slide (the level does not follow the pan as the linear pan law's "
                "does)",
                where, site);
            break;
        default:
            break;
    }
}

PatternCell MapCell(const TrackerModule& song, const TrackerCell& in, uint32_t pattern,
                    uint32_t row, uint32_t channel, PanLaw law, ConversionReport& report) {
    const std::string where = Place(pattern, row, channel);
    const ReportSite site = ReportSite::Row(pattern, row);
    PatternCell out{};
    out.instrument = in.instrument;
    const bool scream = IsScreamFormat(song.format);
    const uint8_t lastNote = scream ? kScreamLastNote : kTrackerLastNote;
    // A ScreamTracker note cut (S3M instruments have no envelope) stops the note as a key-off
    // does.
    if (song.format == TrackerFormat::IT && in.note == kTrackerNoteCut) {
        // IT's note cut silences the note at once (its released notes play on): volume 0.
        out.volume = 0;
        out.effect1 = CellVolumeFlag;
    } else if (scream ? in.note >= kTrackerNoteFade : in.note == kTrackerKeyOff) {
        out.note = NoteOff;
        if (song.format == TrackerFormat::IT && in.note == kTrackerNoteFade)
            report.note("note fade (a release: it ends the sustain as well)", where, site);
    } else if (in.note >= 1 && in.note <= lastNote) {
        out.note = static_cast<uint8_t>(in.note + (AmigaPeriods(song) ? kAmigaNoteOffset : 0));
    }

    MappedEffect columns[2];
    if (scream && in.volumePresent && in.volume <= 64 && !out.effect1) {
        out.volume = ScaleVolume(in.volume);
        out.effect1 = CellVolumeFlag;
    }
    if (song.format == TrackerFormat::IT && in.volumePresent && in.volume > 64)
        columns[0] = MapItVolumeColumn(in.volume).effect;
    if (song.format == TrackerFormat::XM && in.volume) {
        const MappedVolumeColumn v = MapXmVolumeColumn(in.volume);
        if (v.hasVolume) {
            out.volume = v.volume;
            out.effect1 = CellVolumeFlag;
        }
        columns[0] = v.effect;
    }
    if (in.effect || in.param) {
        MappedEffect e = scream ? MapScreamEffect(ScreamDialect::Of(song), in.effect, in.param)
                                : MapPatternEffect(song.format, in.effect, in.param);
        if (e.unsupported) report.note(e.unsupported, where, site);
        if (e.command == static_cast<uint8_t>(EffectCommand::SetTempo))
            e.param = MapTempo(e.param, where, report);
        // In AmigaMode the finetune command takes the player's own rate table (ProTracker's rates
        // at our clock, which are ScreamTracker's finetunes), which neither the PAL clock nor
        // FastTracker 2's finetune steps reproduce exactly. In LinearMode an S2x would have to
        // move the sample's relative note as well, which the command cannot.
        const bool finetune = e.command == static_cast<uint8_t>(EffectCommand::SetFinetune);
        if (finetune && scream && !AmigaPeriods(song)) {
            e = MappedEffect();
            report.note("S2x set finetune in a song played in LinearMode (left out)", where, site);
        }
        if (finetune && AmigaPeriods(song) && !scream) {
            if (song.format == TrackerFormat::MOD) {
                report.note(
                    "E5x set finetune (plays about 16 cents sharp: the player's finetune rates are "
                    "not at the PAL clock)",
                    where, site);
            } else {
                e.param = XmAmigaFinetuneIndex(in.param & 0x0F);
                report.note(
                    "E5x set finetune (plays up to 8 cents flat: the player's finetune rates are "
                    "ProTracker's)",
                    where, site);
            }
        }
        columns[1] = e;
    }
    for (MappedEffect& e : columns) MapPanningCommand(e, law, where, site, report);
    // The volume column's command runs first, as the source trackers run it before the effect.
    out.effect1 |= columns[0].command;
    out.param1 = columns[0].param;
    out.effect2 = columns[1].command;
    out.param2 = columns[1].param;
    return out;
}

EnvelopePoint ScaledPoint(const TrackerEnvelopePoint& p, bool panning, PanLaw law) {
    EnvelopePoint out;
    out.tick = static_cast<int16_t>(std::min<uint32_t>(p.tick, 0x7FFF));
    if (panning && law == PanLaw::Linear) {
        // The linear law's panning envelopes already hold our pans, centred at 128.
        out.value = static_cast<int16_t>(std::clamp(static_cast<int>(p.value) - 128, -127, 127));
    } else if (panning) {
        const int v = (static_cast<int>(std::min<uint16_t>(p.value, 64)) - 32) * 4;
        out.value = static_cast<int16_t>(std::clamp(v, -128, 127));
    } else {
        out.value = ScaleVolume(p.value);
    }
    return out;
}

// Copies one envelope; returns its envelopeFlags bits (on, sustain, loop) shifted into place.
uint32_t MapEnvelope(const TrackerEnvelope& e, bool panning, PanLaw law, EnvelopePoint* points,
                     uint8_t& count, uint8_t& sustain, uint8_t& loopStart, uint8_t& loopEnd) {
    count = static_cast<uint8_t>(std::min<size_t>(e.points.size(), EnvelopePointCount));
    for (uint8_t i = 0; i < count; ++i) points[i] = ScaledPoint(e.points[i], panning, law);
    if (count == 0) return 0;
    if (count == 1) {
        // Our player ends an envelope by holding its last pair of points; a single point is held
        // as a pair of equal points one tick apart.
        points[1] = EnvelopePoint{static_cast<int16_t>(std::min(points[0].tick + 1, 0x7FFF)),
                                  points[0].value};
        count = 2;
    }
    const uint8_t last = static_cast<uint8_t>(count - 1);
    sustain = std::min(e.sustain, last);
    loopStart = std::min(e.loopStart, last);
    loopEnd = std::min(std::max(e.loopEnd, loopStart), last);
    uint32_t flags = (e.on ? 1u : 0u) | (e.sustainOn ? 2u : 0u) | (e.loopOn ? 4u : 0u);
    return panning ? flags << 3 : flags;
}

ModuleSample MapSample(const TrackerModule& song, const TrackerSample& in, PanLaw law) {
    if (in.data.empty()) return ModuleSample::Empty();
    std::vector<int16_t> data = in.data;
    const bool looped = in.loop != TrackerLoop::None && in.loopLength > 0;
    // The mixer interpolates the last frame of a loop toward the frame after it, which the source
    // trackers take from the loop start; a forward loop that ends with the data gets that frame.
    if (looped && in.loop == TrackerLoop::Forward && in.loopStart < data.size() &&
        in.loopStart + in.loopLength == data.size())
        data.push_back(data[in.loopStart]);
    ModuleSample out;
    if (in.sixteenBit) {
        out = ModuleSample::Pcm16(data, kDefaultRate);
    } else {
        out = ModuleSample::Pcm8(std::vector<int8_t>(data.begin(), data.end()), kDefaultRate);
    }
    out.defaultVolume = ScaleVolume(in.volume * std::min<uint32_t>(in.globalVolume, 64) / 64);
    out.relativeNote = in.relativeNote;
    if (IsScreamFormat(song.format)) {
        // The channel carries the panning, unless an IT sample sets its own on every note; the
        // tuning is the C-4 rate.
        out.defaultPanning = 0;
        if (in.panningOn)
            out.defaultPanning =
                static_cast<int8_t>(law == PanLaw::Linear ? OurPanFor(PanPosition(in.panning))
                                                          : static_cast<int>(in.panning) - 128);
        if (song.linearPeriods) {
            const LinearTuning t = LinearTuningFor(in.c4Speed);
            out.tuning = t.tuning;
            out.relativeNote = t.relativeNote;
        } else {
            out.tuning = in.c4Speed;
        }
    } else if (song.format == TrackerFormat::MOD) {
        out.tuning = ModSampleTuning(in.finetune / 16);
        out.defaultPanning = 0;
    } else {
        out.tuning = song.linearPeriods ? static_cast<uint8_t>(in.finetune + 128)
                                        : XmAmigaSampleTuning(in.finetune);
        out.defaultPanning =
            static_cast<int8_t>(law == PanLaw::Linear ? OurPanFor(PanPosition(in.panning))
                                                      : static_cast<int>(in.panning) - 128);
    }
    if (looped) {
        out.loop = true;
        out.pingPong = in.loop == TrackerLoop::PingPong;
        out.loopStart = in.loopStart;
        out.loopEnd = in.loopStart + in.loopLength;
    }
    return out;
}

// The sample that most of an instrument's notes play.
const TrackerSample& MainSample(const TrackerInstrument& in) {
    std::vector<uint32_t> notes(in.samples.size(), 0);
    for (uint8_t s : in.keymap)
        if (s < notes.size()) ++notes[s];
    return in.samples[std::max_element(notes.begin(), notes.end()) - notes.begin()];
}

void MapInstruments(const TrackerModule& song, PanLaw law, ModuleContent& out,
                    ConversionReport& report) {
    int emptySample = -1;
    for (size_t i = 0; i < song.instruments.size(); ++i) {
        const TrackerInstrument& in = song.instruments[i];
        Instrument ins{};
        const size_t first = out.samples.size();
        for (const TrackerSample& s : in.samples) {
            out.samples.push_back(MapSample(song, s, law));
            if (s.stereo)
                report.note("stereo sample (its two channels mixed into one)",
                            "instrument " + std::to_string(i + 1),
                            ReportSite::OfInstrument(static_cast<uint32_t>(i + 1)));
        }
        if (in.samples.empty() && emptySample < 0) {
            emptySample = static_cast<int>(out.samples.size());
            out.samples.push_back(ModuleSample::Empty());
        }
        for (uint32_t n = 1; n < InstrumentMapNotes; ++n) ins.noteMap[n] = static_cast<uint8_t>(n);
        for (uint32_t n = 1; n <= InstrumentMapNotes; ++n) {
            uint32_t sample = static_cast<uint32_t>(emptySample);
            if (!in.samples.empty())
                sample = static_cast<uint32_t>(
                    first + (IsScreamFormat(song.format)
                                 ? in.screamKeymap[std::min<uint32_t>(n, kScreamLastNote) - 1]
                                 : in.keymap[std::min<uint32_t>(n, kTrackerLastNote) - 1]));
            ins.sampleMap[n - 1] = static_cast<uint16_t>(sample);
        }
        ins.fadeOut = in.fadeOut;
        const std::string where = "instrument " + std::to_string(i + 1);
        const ReportSite site = ReportSite::OfInstrument(static_cast<uint32_t>(i + 1));
        TrackerEnvelope volume = in.volumeEnvelope, panning = in.panningEnvelope;
        // XM instruments set the channel's panning to their sample's on every note; IT ones
        // where the instrument or sample says so.
        const bool notePans = song.format == TrackerFormat::XM ||
                              (song.format == TrackerFormat::IT &&
                               std::any_of(in.samples.begin(), in.samples.end(),
                                           [](const TrackerSample& s) { return s.panningOn; }));
        const bool xmSamples = notePans && !in.samples.empty();
        if (law == PanLaw::Linear && xmSamples) {
            const LinearEnvelopes linear = LinearLawEnvelopes(in, MainSample(in).panning);
            volume = linear.volume;
            panning = linear.panning;
            // Without a volume envelope the source trackers silence a note at its key-off;
            // with the one made here, a fade-out of one tick does.
            if (linear.volumeCreated) ins.fadeOut = kOneTickFadeOut;
            if (linear.samplesCentred) {
                for (size_t k = first; k < first + in.samples.size(); ++k)
                    out.samples[k].defaultPanning = 0;
            }
            if (linear.panEnvelopeLost)
                report.note(
                    "panning envelope beside a volume envelope (under the linear pan law "
                    "the level follows the sample's panning, not the envelope)",
                    where, site);
        } else if (xmSamples && !panning.on) {
            // The source trackers set the channel panning to the sample's own on every note with
            // an instrument; our player applies a sample's panning only through a panning
            // envelope, so an instrument without one gets a flat envelope at the centre, which
            // moves nothing.
            panning = TrackerEnvelope();
            panning.on = true;
            panning.points.push_back(TrackerEnvelopePoint{0, 32});
        }
        ins.envelopeFlags =
            MapEnvelope(volume, false, law, ins.volumeEnvelopePoints, ins.volumePointCount,
                        ins.volumeSustainPoint, ins.volumeLoopStart, ins.volumeLoopEnd);
        ins.envelopeFlags |=
            MapEnvelope(panning, true, law, ins.panningEnvelopePoints, ins.panningPointCount,
                        ins.panningSustainPoint, ins.panningLoopStart, ins.panningLoopEnd);
        if (in.vibrato.depth && in.vibrato.rate) report.note("auto-vibrato", where, site);
        if (in.adlib)
            report.note("AdLib instrument (left out: its notes play nothing)", where, site);
        out.instruments.push_back(ins);
    }
}

// ProTracker lets an instrument number without a note change the sample that sounds: the new
// sample takes over at the end of the current loop. Our player cannot swap a sample in mid-note
// (it either resets the volume or restarts the note), so the conversion keeps the volume reset
// and reports every place in play order where the number names another sample than the one
// sounding.
void NoteSampleSwaps(const TrackerModule& song, const std::vector<PlayedRow>& played,
                     ConversionReport& report) {
    std::vector<uint8_t> last(song.channels, 0), sounding(song.channels, 0);
    for (const PlayedRow& r : played) {
        for (uint32_t c = 0; c < song.channels; ++c) {
            const TrackerCell& cell = song.patterns[r.pattern].cells[r.row * song.channels + c];
            if (cell.instrument) last[c] = cell.instrument;
            if (cell.note) {
                sounding[c] = last[c];
            } else if (cell.instrument && sounding[c] && cell.instrument != sounding[c]) {
                report.note(
                    "instrument number without a note naming another sample (ProTracker swaps the "
                    "sample at the "
                    "end of its loop; here only the volume resets)",
                    Place(r.pattern, r.row, c), ReportSite::Row(r.pattern, r.row));
            }
        }
    }
}

// The channels' panning (0..64 each, or all at the centre in a mono song) and the global
// volume, 0..128. Under the linear law each channel keeps the level of its nearer side: the
// loudest channels' goes into the global volume, and the others play copies of the instruments
// whose volume envelope holds their level against it. Returns each channel's instrument copy
// (0: the instruments themselves) and the copies' levels.
struct ChannelLevels {
    std::vector<uint32_t> copies;  // per channel
    std::vector<long> levels;      // per copy, 0..254 of the loudest channels' level
};

ChannelLevels MapScreamChannels(const TrackerModule& song, PanLaw law, ModuleContent& module,
                                ConversionReport& report) {
    std::vector<double> levels(song.channels, 1.0);
    for (uint32_t c = 0; c < song.channels && c < song.channelSettings.size(); ++c) {
        const TrackerChannel& channel = song.channelSettings[c];
        if (channel.surround)
            report.note("surround panning (played at the centre)",
                        "channel " + std::to_string(c + 1));
        const uint32_t pan255 = song.stereo && !channel.surround ? channel.pan * 4u : 128;
        const double position = PanPosition(pan255);
        int pan = static_cast<int>(std::lround((position * 2 - 1) * kHardPan));
        if (law == PanLaw::Linear) {
            pan = OurPanFor(position);
            levels[c] = LinearLevel(position);
        }
        module.channelDefaults[c] = static_cast<int8_t>(pan);
    }
    const double loudest = *std::max_element(levels.begin(), levels.end());
    module.initialGlobalVolume = static_cast<uint8_t>(
        std::lround(255 * loudest * std::min<uint32_t>(song.globalVolume, 128) / 128.0));
    // Channels whose envelope levels (out of 255) are equal share a copy.
    ChannelLevels out;
    out.copies.assign(song.channels, 0);
    for (uint32_t c = 0; c < song.channels; ++c) {
        const long level = std::lround(255 * levels[c] / loudest);
        if (level >= 255) continue;
        const auto known = std::find(out.levels.begin(), out.levels.end(), level);
        out.copies[c] = static_cast<uint32_t>(known - out.levels.begin()) + 1;
        if (known == out.levels.end()) out.levels.push_back(level);
    }
    if (song.instruments.size() * (out.levels.size() + 1) > 0xFFFF)
        throw FormatError("too many instruments for the channels' levels under the linear pan law");
    return out;
}

// The instruments' copies for the channels' levels: a flat volume envelope at the level (or the
// instrument's own, scaled), with a fade-out of one tick so that a key-off still ends the note.
void AddLevelCopies(const std::vector<long>& copyLevels, ModuleContent& out) {
    const size_t count = out.instruments.size();
    for (long level : copyLevels) {
        for (size_t i = 0; i < count; ++i) {
            Instrument copy = out.instruments[i];
            if (copy.envelopeFlags & VolumeEnvelopeOn) {
                for (uint8_t k = 0; k < copy.volumePointCount; ++k)
                    copy.volumeEnvelopePoints[k].value =
                        static_cast<int16_t>(copy.volumeEnvelopePoints[k].value * level / 255);
            } else {
                copy.envelopeFlags |= VolumeEnvelopeOn;
                copy.volumeEnvelopePoints[0] = EnvelopePoint{0, static_cast<int16_t>(level)};
                copy.volumeEnvelopePoints[1] = EnvelopePoint{1, static_cast<int16_t>(level)};
                copy.volumePointCount = 2;
                copy.volumeSustainPoint = copy.volumeLoopStart = copy.volumeLoopEnd = 0;
                copy.fadeOut = kOneTickFadeOut;
            }
            out.instruments.push_back(copy);
        }
    }
}

}  // namespace

ModuleContent TrackerToModule(const TrackerModule& source, ConversionReport& report,
                              const ConversionOptions& options) {
    const bool it = source.format == TrackerFormat::IT;
    const TrackerModule adapted = it ? AdaptItSong(source, report) : TrackerModule();
    const TrackerModule& song = it ? adapted : source;
    if (song.channels == 0 || song.channels > MaxChannelCount)
        throw FormatError("the song has " + std::to_string(song.channels) +
                          " channels; at most 64 fit");
    if (song.patterns.size() >= OrderSkip)
        throw FormatError("the song has " + std::to_string(song.patterns.size()) +
                          " patterns; at most 253 fit");

    const bool scream = IsScreamFormat(song.format);
    ModuleContent out;
    out.songFlags = SongFlagsFor(song);
    out.memoryMaskA =
        scream ? ScreamMemoryMaskA(ScreamDialect::Of(song)) : MemoryMaskAFor(song.format);
    out.memoryMaskB =
        scream ? ScreamMemoryMaskB(ScreamDialect::Of(song)) : MemoryMaskBFor(song.format);
    out.instrumentFlags = 0;  // an instrument without a note resets the volume and replays nothing
    out.channelCount = song.channels;
    out.initialGlobalVolume = 255;
    out.initialSpeed = song.initialSpeed;
    out.initialTempo = MapTempo(song.initialTempo, "song start", report);

    const std::vector<PlayedRow> played = WalkSong(song);
    std::vector<TrackerPattern> patterns =
        scream ? ResolveScreamMemory(song, played, report) : song.patterns;
    if (it) {
        patterns = ResolveItVolumeColumnMemory(song, std::move(patterns), played);
        StartPortamentoNotes(song, patterns, played);
    }
    for (size_t p = 0; p < patterns.size(); ++p) {
        const TrackerPattern& in = patterns[p];
        uint32_t rows = in.rows;
        if (rows > MaxPatternRows) {
            report.note("pattern longer than 255 rows (cut to 255)",
                        "pattern " + std::to_string(p));
            rows = MaxPatternRows;
        }
        ModulePattern pattern = ModulePattern::Empty(rows, song.channels);
        for (uint32_t r = 0; r < rows; ++r) {
            for (uint32_t c = 0; c < song.channels; ++c) {
                TrackerCell cell = in.cells[r * song.channels + c];
                if (scream && c < song.channelSettings.size() && song.channelSettings[c].disabled &&
                    (cell.note || cell.instrument)) {
                    // A disabled channel is silent; its effects still steer the song.
                    report.note("note on a disabled channel (left out)", Place(p, r, c),
                                ReportSite::Row(static_cast<uint32_t>(p), r));
                    cell.note = cell.instrument = 0;
                    cell.volumePresent = false;
                }
                pattern.cell(r, c, song.channels) =
                    MapCell(song, cell, static_cast<uint32_t>(p), r, c, options.panLaw, report);
            }
        }
        out.patterns.push_back(std::move(pattern));
    }

    for (size_t i = 0; i < song.orders.size(); ++i) {
        if (i == MaxOrderCount) {
            report.note("order list longer than 255 entries (cut to 255)",
                        "order " + std::to_string(i));
            break;
        }
        out.orders.push_back(song.orders[i]);
    }

    out.channelDefaults.assign(song.channels, 0);
    if (song.format == TrackerFormat::MOD) {
        // ProTracker pans its channels left, right, right, left; the separation sets how far.
        const int side = static_cast<int>(
            std::lround(kHardPan * std::min(options.stereoSeparation, 100u) / 100.0));
        for (uint32_t c = 0; c < song.channels; ++c)
            out.channelDefaults[c] = static_cast<int8_t>((c % 4 == 0 || c % 4 == 3) ? -side : side);
        // Every channel sits as far out, so the linear law's level is one for the whole song.
        if (options.panLaw == PanLaw::Linear)
            out.initialGlobalVolume =
                static_cast<uint8_t>(std::lround(255 * LinearLevelAtOurPan(side)));
    }
    ChannelLevels levels;
    if (scream) levels = MapScreamChannels(song, options.panLaw, out, report);
    MapInstruments(song, options.panLaw, out, report);
    if (!levels.levels.empty()) {
        const size_t count = out.instruments.size();
        AddLevelCopies(levels.levels, out);
        for (ModulePattern& pattern : out.patterns) {
            for (size_t k = 0; k < pattern.cells.size(); ++k) {
                PatternCell& cell = pattern.cells[k];
                const uint32_t copy = levels.copies[k % song.channels];
                if (copy && cell.instrument >= 1 && cell.instrument <= count)
                    cell.instrument = static_cast<uint16_t>(cell.instrument + copy * count);
            }
        }
    }
    DitherTempo(song, played, out, report);
    JumpToRestartPosition(song, played, out, report);
    if (song.format == TrackerFormat::MOD) NoteSampleSwaps(song, played, report);
    report.measure(song, played);
    return out;
}
