/*
 * Parses an IT file held in memory into a TrackerModule in a fixed order: header, samples, then
 * instruments holding copies of those samples, or one instrument per sample in sample mode, then
 * patterns. Patterns are first unpacked at the full 64-channel width, because the song's channel
 * count is the highest channel any pattern uses. They are then cut to that width, and channel
 * settings are built for it. All reads go through ByteReader with a label, and structural faults
 * throw FormatError carrying a file offset through Malformed.
 */
#include "tools/convert/it_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/convert/byte_reader.h"
#include "tools/convert/it_sample_decompress.h"

namespace {

constexpr uint32_t kMaxChannels = 64;
constexpr uint16_t kMaxOrders = 256, kMaxInstruments = 255, kMaxSamples = 255, kMaxPatterns = 256;
// In the order list, 254 marks a skipped entry and 255 ends the list.
constexpr uint8_t kOrderSkip = 254, kOrderEnd = 255;
constexpr uint16_t kFlagStereo = 0x01, kFlagInstruments = 0x04, kFlagLinear = 0x08,
                   kFlagOldEffects = 0x10, kFlagCompatibleGxx = 0x20;
constexpr uint8_t kSurround = 100;
constexpr uint32_t kDefaultC4Speed = 8363;
constexpr uint8_t kNoSample = 0xFF;  // a key of the keyboard that plays nothing
constexpr uint8_t kChannelDisabled = 0x80;
// IT note bytes 0..119 are pitches; 120..253 are fades, 254 a cut and 255 a note-off.
constexpr uint8_t kItNoteOff = 255, kItNoteCut = 254, kItFirstFade = 120;
constexpr int kEnvelopeNodes = 25;

// Sample header flags.
constexpr uint8_t kSampleHasData = 0x01, kSample16 = 0x02, kSampleStereo = 0x04,
                  kSampleCompressed = 0x08, kSampleLoop = 0x10, kSampleSustain = 0x20,
                  kSamplePingPong = 0x40, kSampleSustainPingPong = 0x80;
// Sample conversion flags.
constexpr uint8_t kSigned = 0x01, kBigEndian = 0x02, kDelta = 0x04;

// Appends the offset in hex, for example " (at offset 0x1c0)", to the message.
[[noreturn]] void Malformed(const std::string& what, size_t offset) {
    char at[40];
    std::snprintf(at, sizeof at, " (at offset 0x%zx)", offset);
    throw FormatError(what + at);
}

// Reads count little-endian 32-bit values in a row, advancing the caller's reader past them.
std::vector<uint32_t> Offsets(ByteReader& in, uint16_t count, const char* what) {
    std::vector<uint32_t> offsets(count);
    for (uint32_t& o : offsets) o = in.u32le(what);
    return offsets;
}

// One channel's pattern data before the song's channel count is known.
struct RawPattern {
    uint32_t rows = 0;
    // Indexed as row * 64 + channel, whatever the song's real channel count turns out to be.
    std::vector<TrackerCell> cells;  // rows x 64
};

// Pitches shift up by one so that 0 stays free to mean no note; IT's C-5, byte 60, becomes 61.
uint8_t NoteOf(uint8_t itNote) {
    if (itNote == kItNoteOff) return kTrackerNoteOff;
    if (itNote == kItNoteCut) return kTrackerNoteCut;
    if (itNote >= kItFirstFade) return kTrackerNoteFade;
    return static_cast<uint8_t>(itNote + 1);
}

RawPattern ReadPattern(const uint8_t* data, size_t size, uint32_t offset, size_t index) {
    RawPattern p;
    // A zero offset gives 64 blank rows without touching the file.
    if (offset == 0) {  // an empty pattern of 64 rows is not stored
        p.rows = 64;
        p.cells.resize(64 * kMaxChannels);
        return p;
    }
    ByteReader in(data, size);
    in.seek(offset, "pattern header");
    // The packed byte count, measured from the end of the 8-byte pattern header.
    const uint16_t length = in.u16le("pattern header");
    p.rows = in.u16le("pattern header");
    in.skip(4, "pattern header");
    if (p.rows < 1 || p.rows > 255)
        Malformed("pattern " + std::to_string(index) + " has " + std::to_string(p.rows) +
                      " rows (1 to 255 allowed)",
                  offset);
    const size_t end = in.position() + length;
    if (end > size)
        Malformed("pattern " + std::to_string(index) + " data runs past the end of the file",
                  offset);
    p.cells.resize(p.rows * kMaxChannels);
    uint8_t masks[kMaxChannels] = {};
    TrackerCell last[kMaxChannels] = {};
    // The row advances only on a zero byte; any other byte describes one cell of the current row.
    for (uint32_t row = 0; row < p.rows;) {
        if (in.position() >= end)
            Malformed("pattern " + std::to_string(index) + " data ends before its last row",
                      in.position());
        const uint8_t head = in.u8("pattern cell");
        if (head == 0) {
            ++row;
            continue;
        }
        // The low six bits of head - 1 pick the channel, so head 1 and head 0x81 both address
        // channel 0.
        const uint32_t channel = (head - 1u) & 63u;
        // Without bit 0x80 the channel reuses its previous mask, which starts at 0.
        if (head & 0x80) masks[channel] = in.u8("pattern cell");
        const uint8_t mask = masks[channel];
        TrackerCell& cell = p.cells[row * kMaxChannels + channel];
        TrackerCell& prior = last[channel];
        // Mask bits 0x01..0x08 read fresh values into the channel's memory; bits 0x10..0x80 reuse
        // the remembered value without reading.
        if (mask & 0x01) prior.note = NoteOf(in.u8("pattern cell"));
        if (mask & 0x02) prior.instrument = in.u8("pattern cell");
        if (mask & 0x04) {
            prior.volume = in.u8("pattern cell");
            prior.volumePresent = true;
        }
        if (mask & 0x08) {
            prior.effect = in.u8("pattern cell");
            prior.param = in.u8("pattern cell");
        }
        // Each test combines the read bit and the reuse bit, so the cell gets the value whether it
        // was just read or remembered.
        if (mask & 0x11) cell.note = prior.note;
        if (mask & 0x22) cell.instrument = prior.instrument;
        if (mask & 0x44) {
            cell.volume = prior.volume;
            cell.volumePresent = prior.volumePresent;
        }
        if (mask & 0x88) {
            cell.effect = prior.effect;
            cell.param = prior.param;
        }
        // Checked after every cell, so a cell that straddles the packed end is rejected.
        if (in.position() > end)
            Malformed("pattern " + std::to_string(index) + " cell runs past its packed size",
                      in.position());
    }
    return p;
}

// Signed frames from uncompressed data: 8 or 16 bits, signed or not, either byte order, plain
// or delta-coded; stereo data holds all left frames, then all right ones.
std::vector<int16_t> PlainFrames(const uint8_t* bytes, uint32_t values, bool sixteen, uint8_t cvt) {
    // The caller has already checked that the bytes exist. Eight-bit values stay in -128..127 and
    // are not scaled up.
    std::vector<int16_t> out(values);
    int32_t running = 0;
    for (uint32_t i = 0; i < values; ++i) {
        int32_t v;
        if (sixteen) {
            const uint8_t lo = bytes[2 * i + (cvt & kBigEndian ? 1 : 0)];
            const uint8_t hi = bytes[2 * i + (cvt & kBigEndian ? 0 : 1)];
            // Unsigned data is recentred: 16-bit 0x8000 and 8-bit 0x80 both become 0.
            v = (cvt & kSigned) ? static_cast<int16_t>(lo | hi << 8) : (lo | hi << 8) - 32768;
        } else {
            v = (cvt & kSigned) ? static_cast<int8_t>(bytes[i]) : bytes[i] - 128;
        }
        if (cvt & kDelta) {
            running += v;
            // The running sum wraps at the sample's width; 8-bit deltas 100 and 100 give 200,
            // stored as -56.
            v = sixteen ? static_cast<int16_t>(running) : static_cast<int8_t>(running);
        }
        out[i] = static_cast<int16_t>(v);
    }
    return out;
}

void ReadSampleData(const uint8_t* data, size_t size, TrackerSample& s, uint32_t frames,
                    uint32_t pointer, uint8_t flags, uint8_t cvt, size_t header) {
    const uint32_t sides = (flags & kSampleStereo) ? 2 : 1;
    std::vector<int16_t> all;
    if (flags & kSampleCompressed) {
        // A compressed value takes at least one bit.
        if (pointer > size || static_cast<uint64_t>(frames) * sides > (size - pointer) * 8ull)
            Malformed("compressed sample data is shorter than its length asks", header);
        size_t at = pointer;
        // Each side's blocks start where the previous side's blocks ended.
        for (uint32_t side = 0; side < sides; ++side)
            at = DecompressItSample(data, size, at, frames,
                                    ItCompression{s.sixteenBit, (cvt & kDelta) != 0}, all);
    } else {
        const uint64_t bytes = static_cast<uint64_t>(frames) * sides * (s.sixteenBit ? 2 : 1);
        if (pointer > size || bytes > size - pointer)
            Malformed("sample data runs past the end of the file", header);
        all = PlainFrames(data + pointer, frames * sides, s.sixteenBit, cvt);
    }
    if (sides == 2) {
        // The two sides mixed into one, as our samples are mono.
        s.stereo = true;
        for (uint32_t i = 0; i < frames; ++i)
            all[i] = static_cast<int16_t>((all[i] + all[frames + i]) / 2);
        all.resize(frames);
    }
    s.data = std::move(all);
}

// Converts a loop given as start and end frame, clamped to the data.
void SetLoop(uint32_t start, uint32_t end, uint32_t frames, uint32_t& outStart,
             uint32_t& outLength) {
    // Clamps to the data; for example start 10, end 50000 and 1000 frames give start 10 and length
    // 990. A start past the end gives length 0.
    end = std::min(end, frames);
    start = std::min(start, end);
    outStart = start;
    outLength = end - start;
}

TrackerSample ReadSample(const uint8_t* data, size_t size, uint32_t offset, size_t index) {
    ByteReader in(data, size);
    in.seek(offset, "sample header");
    const uint8_t* magic = in.take(4, "sample header");
    if (std::memcmp(magic, "IMPS", 4) != 0)
        Malformed("sample " + std::to_string(index) + " header lacks its signature \"IMPS\"",
                  offset);
    TrackerSample s;
    // Skips 13 bytes that the model does not keep.
    in.skip(13, "sample header");
    s.globalVolume = std::min(in.u8("sample header"), uint8_t{64});
    const uint8_t flags = in.u8("sample header");
    s.volume = std::min(in.u8("sample header"), uint8_t{64});
    s.name = in.text(26, "sample name");
    const uint8_t cvt = in.u8("sample header");
    const uint8_t pan = in.u8("sample header");
    const uint32_t frames = in.u32le("sample header");
    const uint32_t loopStart = in.u32le("sample header"), loopEnd = in.u32le("sample header");
    // IT plays C-5 (our note 61) at this rate; the model keeps the rate of C-4, an octave lower.
    const uint32_t rate = in.u32le("sample header");
    // Halved with rounding, so 44100 becomes 22050; a rate of 0 falls back to 8363.
    s.c4Speed = rate ? static_cast<uint32_t>((rate + 1ull) / 2) : kDefaultC4Speed;
    const uint32_t sustainStart = in.u32le("sample header"), sustainEnd = in.u32le("sample header");
    const uint32_t pointer = in.u32le("sample header");
    s.panningOn = pan & 0x80;
    // Scales panning from 0..64 to 0..255, so 32 becomes 127; the top bit only switches panning
    // on.
    s.panning = static_cast<uint8_t>(std::min(pan & 0x7F, 64) * 255 / 64);
    s.sixteenBit = flags & kSample16;
    // A header without data has no frames and no loops.
    if (!(flags & kSampleHasData) || frames == 0) return s;
    ReadSampleData(data, size, s, frames, pointer, flags, cvt, offset);
    if (flags & kSampleLoop) {
        SetLoop(loopStart, loopEnd, frames, s.loopStart, s.loopLength);
        // An empty loop after clamping leaves the loop mode at its default.
        if (s.loopLength)
            s.loop = flags & kSamplePingPong ? TrackerLoop::PingPong : TrackerLoop::Forward;
    }
    if (flags & kSampleSustain) {
        SetLoop(sustainStart, sustainEnd, frames, s.sustainStart, s.sustainLength);
        if (s.sustainLength)
            s.sustainLoop =
                flags & kSampleSustainPingPong ? TrackerLoop::PingPong : TrackerLoop::Forward;
    }
    return s;
}

// An envelope of up to 25 nodes: flags, count, loop and sustain-loop bounds, then the nodes
// (value, tick). Panning and pitch values -32..32 are moved to 0..64.
TrackerEnvelope ReadEnvelope(ByteReader& in, bool centred, uint8_t* flagsOut = nullptr) {
    const size_t start = in.position();
    TrackerEnvelope e;
    const uint8_t flags = in.u8("envelope");
    // Reads at most 25 nodes.
    const uint8_t count = std::min(in.u8("envelope"), static_cast<uint8_t>(kEnvelopeNodes));
    e.loopStart = in.u8("envelope");
    e.loopEnd = in.u8("envelope");
    e.sustain = in.u8("envelope");
    e.sustainEnd = in.u8("envelope");
    // All 25 node slots are read even when count is smaller, so the reader ends past the whole
    // fixed-size block.
    for (int i = 0; i < kEnvelopeNodes; ++i) {
        const int8_t value = static_cast<int8_t>(in.u8("envelope node"));
        const uint16_t tick = in.u16le("envelope node");
        if (i < count)
            e.points.push_back(TrackerEnvelopePoint{
                tick, static_cast<uint16_t>(std::clamp(centred ? value + 32 : value, 0, 64))});
    }
    in.skip(1, "envelope");
    for (size_t i = 1; i < e.points.size(); ++i) {
        if (e.points[i].tick < e.points[i - 1].tick)
            Malformed("an envelope's node ticks go backwards", start);
    }
    // An envelope with no nodes is never on, whatever its flag says.
    e.on = (flags & 1) && !e.points.empty();
    e.loopOn = flags & 2;
    e.sustainOn = flags & 4;
    if (flagsOut) *flagsOut = flags;
    return e;
}

// An instrument of IT 2.0 or later; the samples its keyboard names are copied into it.
TrackerInstrument ReadInstrument(const uint8_t* data, size_t size, uint32_t offset, size_t index,
                                 const std::vector<TrackerSample>& samples) {
    ByteReader in(data, size);
    in.seek(offset, "instrument header");
    if (std::memcmp(in.take(4, "instrument header"), "IMPI", 4) != 0)
        Malformed("instrument " + std::to_string(index) + " header lacks its signature \"IMPI\"",
                  offset);
    TrackerInstrument ins;
    in.skip(13, "instrument header");
    ins.newNoteAction = in.u8("instrument header");
    ins.duplicateCheck = in.u8("instrument header");
    ins.duplicateAction = in.u8("instrument header");
    ins.fadeOut = in.u16le("instrument header");
    in.skip(2, "instrument header");  // pitch-pan separation and centre
    ins.globalVolume = std::min(in.u8("instrument header"), uint8_t{128});
    const uint8_t pan = in.u8("instrument header");
    ins.defaultPanOn = !(pan & 0x80);
    ins.defaultPan = static_cast<uint8_t>(std::min(pan & 0x7F, 64));
    ins.volumeSwing = in.u8("instrument header");
    ins.panSwing = in.u8("instrument header");
    in.skip(4, "instrument header");
    ins.name = in.text(26, "instrument name");
    ins.filterCutoff = in.u8("instrument header");
    ins.filterResonance = in.u8("instrument header");
    in.skip(4, "instrument header");
    // 240 bytes hold 120 pairs of target note and sample number, one pair per key.
    const uint8_t* keyboard = in.take(240, "instrument keyboard");
    std::vector<int> used;  // the IT sample (0-based) of each of ours
    for (int n = 0; n < kScreamLastNote; ++n) {
        const uint8_t target = keyboard[2 * n], sample = keyboard[2 * n + 1];
        // Keys naming sample 0, a sample beyond the list or an out-of-range target play nothing.
        if (sample == 0 || sample > samples.size() || target >= kScreamLastNote) {
            ins.screamKeymap[n] = kNoSample;
            continue;
        }
        // Distinct IT samples are collected in first-seen order, and the keymap holds the index
        // into that list. A keyboard naming samples 3, 3, 7 gives used {2, 6} and keymap entries
        // 0, 0, 1.
        auto it = std::find(used.begin(), used.end(), sample - 1);
        if (it == used.end()) it = used.insert(used.end(), sample - 1);
        ins.screamKeymap[n] = static_cast<uint8_t>(it - used.begin());
        // 0 means the key plays its own note; otherwise the entry holds the target plus one.
        ins.noteMap[n] = target == n ? 0 : static_cast<uint8_t>(target + 1);
    }
    // Each instrument gets its own copies, so a sample shared by two instruments is stored twice.
    for (int s : used) ins.samples.push_back(samples[s]);
    ins.volumeEnvelope = ReadEnvelope(in, false);
    ins.panningEnvelope = ReadEnvelope(in, true);
    uint8_t pitchFlags = 0;
    ins.pitchEnvelope = ReadEnvelope(in, true, &pitchFlags);
    // Bit 0x80 of the pitch envelope's flags marks it as a filter envelope.
    ins.filterEnvelope = pitchFlags & 0x80;
    return ins;
}

}  // namespace

bool LooksLikeIt(const uint8_t* data, size_t size) {
    return size >= 4 && std::memcmp(data, "IMPM", 4) == 0;
}

TrackerModule ReadIt(const uint8_t* data, size_t size) {
    if (!LooksLikeIt(data, size))
        throw FormatError("not an IT file: the signature \"IMPM\" is missing");
    ByteReader in(data, size);
    TrackerModule song;
    song.format = TrackerFormat::IT;
    in.skip(4, "IT header");
    song.title = in.text(26, "song name");
    in.skip(2, "IT header");
    const uint16_t orderCount = in.u16le("order count");
    const uint16_t instrumentCount = in.u16le("instrument count");
    const uint16_t sampleCount = in.u16le("sample count");
    const uint16_t patternCount = in.u16le("pattern count");
    const uint16_t createdWith = in.u16le("IT header");
    const uint16_t compatible = in.u16le("IT header");
    const uint16_t flags = in.u16le("IT flags");
    in.skip(2, "IT header");
    song.globalVolume = std::min(in.u8("global volume"), uint8_t{128});
    song.masterVolume = std::min(in.u8("mix volume"), uint8_t{128});
    song.initialSpeed = in.u8("initial speed");
    song.initialTempo = in.u8("initial tempo");
    // Zero speed becomes 6 and any tempo below 32 becomes 125.
    if (song.initialSpeed == 0) song.initialSpeed = 6;
    if (song.initialTempo < 32) song.initialTempo = 125;
    char tag[24];
    // The creator version is printed as hex digits, so 0x0214 gives "Impulse Tracker 2.14".
    std::snprintf(tag, sizeof tag, "Impulse Tracker %x.%02x", createdWith >> 8 & 0xF,
                  createdWith & 0xFF);
    song.tag = tag;
    // The second argument is the header offset of each count.
    if (orderCount > kMaxOrders)
        Malformed("order count " + std::to_string(orderCount) + " is above 256", 32);
    if (instrumentCount > kMaxInstruments)
        Malformed("instrument count " + std::to_string(instrumentCount) + " is above 255", 34);
    if (sampleCount > kMaxSamples)
        Malformed("sample count " + std::to_string(sampleCount) + " is above 255", 36);
    if (patternCount > kMaxPatterns)
        Malformed("pattern count " + std::to_string(patternCount) + " is above 256", 38);
    song.stereo = flags & kFlagStereo;
    song.instrumentMode = flags & kFlagInstruments;
    song.linearPeriods = flags & kFlagLinear;
    song.oldEffects = flags & kFlagOldEffects;
    song.compatibleGxx = flags & kFlagCompatibleGxx;
    // Instrument headers are only parsed in the 2.0 layout, which the compatible-version field
    // must claim.
    if (song.instrumentMode && compatible < 0x200)
        Malformed("instruments of Impulse Tracker before 2.0 are not supported", 42);
    in.seek(64, "channel panning");
    const uint8_t* pans = in.take(kMaxChannels, "channel panning");
    const uint8_t* volumes = in.take(kMaxChannels, "channel volume");
    const uint8_t* orders = in.take(orderCount, "order list");
    // Copying stops at the first 255; 254 entries are kept.
    for (uint16_t i = 0; i < orderCount && orders[i] != kOrderEnd; ++i)
        song.orders.push_back(orders[i]);
    const std::vector<uint32_t> instrumentOffsets =
        Offsets(in, instrumentCount, "instrument offsets");
    const std::vector<uint32_t> sampleOffsets = Offsets(in, sampleCount, "sample offsets");
    const std::vector<uint32_t> patternOffsets = Offsets(in, patternCount, "pattern offsets");

    std::vector<TrackerSample> samples;
    for (uint16_t s = 0; s < sampleCount; ++s)
        samples.push_back(ReadSample(data, size, sampleOffsets[s], s + 1));
    if (song.instrumentMode) {
        for (uint16_t i = 0; i < instrumentCount; ++i)
            song.instruments.push_back(
                ReadInstrument(data, size, instrumentOffsets[i], i + 1, samples));
    } else {
        // Sample mode: each sample plays as an instrument of its own on every note.
        for (TrackerSample& s : samples) {
            TrackerInstrument ins;
            ins.name = s.name;
            ins.samples.push_back(std::move(s));
            song.instruments.push_back(std::move(ins));
        }
    }

    std::vector<RawPattern> raw;
    // Starts at 1, so a song whose cells are all blank still has one channel.
    uint32_t channels = 1;
    for (uint16_t p = 0; p < patternCount; ++p) {
        raw.push_back(ReadPattern(data, size, patternOffsets[p], p));
        for (uint32_t i = 0; i < raw.back().cells.size(); ++i) {
            const TrackerCell& c = raw.back().cells[i];
            const uint32_t channel = i % kMaxChannels;
            // A cell counts as used if it has any note, instrument, volume or effect.
            if (c.note || c.instrument || c.volumePresent || c.effect)
                channels = std::max(channels, channel + 1);
        }
    }
    song.channels = channels;
    for (uint32_t c = 0; c < channels; ++c) {
        TrackerChannel channel;
        // Panning value 100 means surround, which is kept as centre panning 32.
        channel.surround = (pans[c] & 0x7F) == kSurround;
        channel.pan = channel.surround ? 32 : static_cast<uint8_t>(std::min(pans[c] & 0x7F, 64));
        channel.volume = std::min(volumes[c], uint8_t{64});
        channel.disabled = pans[c] & kChannelDisabled;
        song.channelSettings.push_back(channel);
    }
    for (RawPattern& r : raw) {
        TrackerPattern p;
        p.rows = r.rows;
        // Only the first channels columns of each raw row are copied.
        p.cells.resize(r.rows * channels);
        for (uint32_t row = 0; row < r.rows; ++row) {
            for (uint32_t c = 0; c < channels; ++c)
                p.cells[row * channels + c] = r.cells[row * kMaxChannels + c];
        }
        song.patterns.push_back(std::move(p));
    }
    // An order naming a pattern that is not stored plays an empty one of 64 rows.
    const size_t stored = song.patterns.size();
    for (uint8_t& order : song.orders) {
        // Skip and end markers and stored patterns are left alone. Every other index is sent to
        // one shared empty pattern, appended once; with 3 stored patterns, order 7 becomes 3.
        if (order >= kOrderSkip || order < stored) continue;
        if (song.patterns.size() == stored) {
            TrackerPattern empty;
            empty.rows = 64;
            empty.cells.resize(64 * channels);
            song.patterns.push_back(std::move(empty));
        }
        order = static_cast<uint8_t>(stored);
    }
    // An order list that was empty or ended at once with 255 is rejected.
    if (song.orders.empty()) Malformed("the order list holds no pattern", 192);
    return song;
}
