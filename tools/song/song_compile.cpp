/*
 * Turns a parsed SongSource into ModuleContent, and CompileSongText goes on to build the module
 * image from it. Instruments are sorted and must be numbered 1..n without gaps. Their samples are
 * synthesised and appended in that order, so each instrument's sample map points at its own run of
 * samples. Patterns are filled from the tracks assigned to their channels, and the order list
 * refers to patterns by index. Errors tied to the song text are thrown as SourceError with their
 * location.
 */
#include "tools/song/song_compile.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "tools/song/note_name.h"
#include "tools/song/sample_synth.h"
#include "tools/song/sample_tuning.h"
#include "tools/song/song_parser.h"

namespace {

std::string Hex2(int value) {
    const char* digits = "0123456789ABCDEF";
    // Gives two uppercase hex digits of the low byte, for example 26 becomes "1A".
    return std::string(1, digits[(value >> 4) & 15]) + digits[value & 15];
}

ModuleSample BuildSample(const SampleRecipe& recipe, const SourceLocation& location) {
    const SynthesisedSample synthesised = SynthesiseSample(recipe);
    ModuleSample sample = ModuleSample::Pcm8(
        synthesised.values, static_cast<uint32_t>(std::floor(synthesised.rate + 0.5)));
    sample.deltaCoded = true;
    sample.loop = synthesised.loop;
    sample.loopStart = synthesised.loopStart;
    sample.loopEnd = synthesised.loopEnd;
    sample.defaultVolume = recipe.defaultVolume;
    sample.defaultPanning = recipe.defaultPanning;
    SampleTuning tuning;
    // TuningForRate throws out_of_range when the relative note or the half-tuning falls outside
    // its range. The error is rethrown with the instrument's location and the sample name.
    try {
        tuning = TuningForRate(synthesised.rate, recipe.baseNote);
    } catch (const std::out_of_range&) {
        throw SourceError(location, "sample '" + recipe.name + "': its rate cannot be tuned to " +
                                        NoteName(recipe.baseNote));
    }
    sample.tuning = tuning.tuning;
    sample.relativeNote = tuning.relativeNote;
    return sample;
}

void FillEnvelope(const EnvelopeSource& source, EnvelopePoint* points, uint8_t& count,
                  uint8_t& sustain, uint8_t& loopStart, uint8_t& loopEnd, uint32_t& flags,
                  uint32_t onBit, uint32_t sustainBit, uint32_t loopBit) {
    // An empty point list leaves the envelope's flags and fields untouched, that is zero as
    // BuildInstrument sets them.
    if (source.points.empty()) return;
    flags |= onBit;
    count = static_cast<uint8_t>(source.points.size());
    for (size_t i = 0; i < source.points.size(); ++i) {
        points[i].tick = static_cast<int16_t>(source.points[i].first);
        points[i].value = static_cast<int16_t>(source.points[i].second);
    }
    // A negative index in the source means no sustain point or no loop.
    if (source.sustainPoint >= 0) {
        flags |= sustainBit;
        sustain = static_cast<uint8_t>(source.sustainPoint);
    }
    if (source.loopStart >= 0) {
        flags |= loopBit;
        loopStart = static_cast<uint8_t>(source.loopStart);
        loopEnd = static_cast<uint8_t>(source.loopEnd);
    }
}

Instrument BuildInstrument(const InstrumentSource& source, uint16_t firstSample) {
    Instrument instrument;
    // Zeroing the whole instrument first makes every envelope field and flag not set below start
    // at 0.
    std::memset(&instrument, 0, sizeof instrument);
    // noteMap is indexed by note number with an identity mapping, while sampleMap is indexed by
    // note - 1.
    for (int n = FirstNote; n <= LastNote; ++n) instrument.noteMap[n] = static_cast<uint8_t>(n);
    for (uint32_t i = 0; i < InstrumentMapNotes; ++i) instrument.sampleMap[i] = firstSample;
    for (const NoteRange& range : source.map) {
        // A range that names no sample of this instrument falls back to firstSample. With
        // duplicate names, the last match wins.
        uint16_t index = firstSample;
        for (size_t s = 0; s < source.samples.size(); ++s) {
            if (source.samples[s].name == range.sample)
                index = static_cast<uint16_t>(firstSample + s);
        }
        for (int n = range.from; n <= range.to; ++n) instrument.sampleMap[n - 1] = index;
    }
    FillEnvelope(source.volumeEnvelope, instrument.volumeEnvelopePoints,
                 instrument.volumePointCount, instrument.volumeSustainPoint,
                 instrument.volumeLoopStart, instrument.volumeLoopEnd, instrument.envelopeFlags,
                 VolumeEnvelopeOn, VolumeSustainOn, VolumeLoopOn);
    FillEnvelope(source.panningEnvelope, instrument.panningEnvelopePoints,
                 instrument.panningPointCount, instrument.panningSustainPoint,
                 instrument.panningLoopStart, instrument.panningLoopEnd, instrument.envelopeFlags,
                 PanningEnvelopeOn, PanningSustainOn, PanningLoopOn);
    instrument.fadeOut = source.fadeOut;
    return instrument;
}

const Track& FindTrack(const SongSource& song, const std::string& name) {
    for (const Track& track : song.tracks) {
        if (track.name == name) return track;
    }
    // This is a logic_error rather than a SourceError because there is no source location to
    // report.
    throw std::logic_error("track '" + name + "' vanished after parsing");
}

ModulePattern BuildPattern(const SongSource& song, const PatternSource& source,
                           int instrumentCount) {
    const uint32_t channels = static_cast<uint32_t>(song.channels);
    ModulePattern pattern = ModulePattern::Empty(static_cast<uint32_t>(source.rows), channels);
    for (const auto& [channel, assigned] : source.channels) {
        const Track& track = FindTrack(song, assigned.track);
        for (const auto& [row, cell] : track.rows) {
            // at() throws if the row has no recorded location.
            const SourceLocation& location = track.rowLocations.at(row);
            // Instrument 0 passes this check; any number above the count of instruments is
            // rejected.
            if (cell.instrument > instrumentCount)
                throw SourceError(location,
                                  "instrument " + Hex2(cell.instrument) + " is not defined");
            PatternCell& out =
                pattern.cell(static_cast<uint32_t>(row), static_cast<uint32_t>(channel), channels);
            out.instrument = cell.instrument;
            out.note = cell.note;
            // Only note numbers 1..119 are transposed; other values pass through unchanged.
            if (cell.note >= FirstNote && cell.note <= LastNote && assigned.transpose != 0) {
                const int n = cell.note + assigned.transpose;
                if (n < FirstNote || n > LastNote)
                    throw SourceError(assigned.location, "the transposition moves " +
                                                             NoteName(cell.note) + " of track '" +
                                                             track.name + "' outside C-0..B-9");
                out.note = static_cast<uint8_t>(n);
            }
            out.volume = cell.volume;
            out.effect1 =
                static_cast<uint8_t>(cell.effect1 | (cell.hasVolume ? CellVolumeFlag : 0));
            out.param1 = cell.param1;
            out.effect2 = cell.effect2;
            out.param2 = cell.param2;
        }
    }
    return pattern;
}

}  // namespace

ModuleContent CompileSong(const SongSource& song) {
    ModuleContent content;
    content.songFlags = song.songFlags;
    content.memoryMaskA = song.memoryMaskA;
    content.memoryMaskB = song.memoryMaskB;
    content.instrumentFlags = song.instrumentFlags;
    content.channelCount = static_cast<uint32_t>(song.channels);
    content.initialGlobalVolume = static_cast<uint8_t>(song.globalVolume);
    content.initialSpeed = static_cast<uint8_t>(song.speed);
    content.initialTempo = static_cast<uint8_t>(song.tempo);
    content.packed = true;

    std::vector<const InstrumentSource*> instruments;
    for (const InstrumentSource& instrument : song.instruments) instruments.push_back(&instrument);
    // Sorting by number lets the check below demand 1, 2, 3 and so on. For example 01, 02, 04
    // fails at the third entry, expecting 03.
    std::sort(
        instruments.begin(), instruments.end(),
        [](const InstrumentSource* a, const InstrumentSource* b) { return a->number < b->number; });
    for (size_t i = 0; i < instruments.size(); ++i) {
        if (instruments[i]->number != static_cast<int>(i) + 1)
            throw SourceError(instruments[i]->location,
                              "instrument numbers must run 01, 02, 03 ... without "
                              "gaps: expected " +
                                  Hex2(static_cast<int>(i) + 1) + " here, found " +
                                  Hex2(instruments[i]->number));
    }
    for (const InstrumentSource* instrument : instruments) {
        // The index of this instrument's first sample in the module-wide sample list, which
        // BuildInstrument offsets its sample map by.
        const uint16_t first = static_cast<uint16_t>(content.samples.size());
        for (const SampleRecipe& recipe : instrument->samples)
            content.samples.push_back(BuildSample(recipe, instrument->location));
        content.instruments.push_back(BuildInstrument(*instrument, first));
    }

    for (const PatternSource& pattern : song.patterns)
        content.patterns.push_back(
            BuildPattern(song, pattern, static_cast<int>(instruments.size())));
    for (const OrderEntry& entry : song.order) {
        // An order entry that names no pattern adds nothing, and a name that matches several
        // patterns adds each of them.
        for (size_t p = 0; p < song.patterns.size(); ++p) {
            if (song.patterns[p].name == entry.pattern)
                content.orders.push_back(static_cast<uint32_t>(p));
        }
    }
    for (int c = 0; c < song.channels; ++c)
        content.channelDefaults.push_back(
            static_cast<int8_t>(song.panning.empty() ? 0 : song.panning[static_cast<size_t>(c)]));
    return content;
}

std::vector<uint8_t> CompileSongText(const std::string& text, const std::string& fileName) {
    // Parses, compiles and builds the image in one call, so a SourceError from any stage passes
    // straight to the caller.
    return BuildModuleImage(CompileSong(ParseSong(text, fileName)));
}
