/*
 * Parses an S3M image into a TrackerModule. The 0x60-byte header is read in sequence, and then
 * come the order list, two tables of 16-bit parapointers (file offsets in 16-byte units), and an
 * optional channel pan table. Each instrument and pattern is then reached by seeking to its
 * parapointer, so the file layout past the tables does not fix the read order. Errors go through
 * Fail, which appends the hex offset of the faulty field to the FormatError. The channel count is
 * set by the last used channel slot, and it sizes every pattern read afterwards.
 */
#include "tools/convert/s3m_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "tools/convert/byte_reader.h"

namespace {

constexpr size_t kHeaderSize = 0x60;
constexpr size_t kSignatureOffset = 0x2C;
// The file type byte at 0x1D must equal this value.
constexpr uint8_t kModuleType = 16;
constexpr size_t kChannelSlots = 32;
constexpr uint32_t kRows = 64;
constexpr uint32_t kMaxOrders = 256;
constexpr uint32_t kMaxInstruments = 255;  // a cell's instrument byte reaches no further
constexpr uint32_t kMaxPatterns = 253;     // 254 and 255 are order markers
constexpr uint16_t kAmigaLimitsFlag = 0x10, kFastSlidesFlag = 0x40;
constexpr uint16_t kTrackerFastSlides = 0x1300;  // ScreamTracker 3.00 always slides on tick 0
constexpr uint16_t kScreamTrackerId = 1;         // the high nibble of the tracker version
constexpr uint8_t kUnusedChannel = 255, kDisabledChannel = 0x80;
constexpr uint8_t kDefaultPanTable = 252;
constexpr uint8_t kPanGiven = 0x20;
constexpr uint8_t kSampleInstrument = 1, kFirstAdlibType = 2, kLastAdlibType = 7;
constexpr uint8_t kLooped = 1, kStereo = 2, kSixteenBit = 4;
constexpr uint16_t kUnsignedSamples = 2;
constexpr uint8_t kEmptyNote = 255, kCutNote = 254;
constexpr uint8_t kHasNote = 0x20, kHasVolume = 0x40, kHasEffect = 0x80;
constexpr uint32_t kDefaultC4Speed = 8363;

// For example, Fail(0x20, "...") throws the reason followed by " at offset 0x20".
[[noreturn]] void Fail(size_t offset, const std::string& reason) {
    char where[40];
    std::snprintf(where, sizeof where, " at offset 0x%zx", offset);
    throw FormatError(reason + where);
}

size_t Paragraph(uint32_t parapointer) {
    // Parapointer 0x10 gives byte offset 256.
    return static_cast<size_t>(parapointer) * 16;
}

// Pan 0..15 as the model's 0..64.
uint8_t PanOf(uint32_t nibble) {
    // Rounds to the nearest step: 0 gives 0, 3 gives 13, 12 gives 51, 15 gives 64.
    return static_cast<uint8_t>((nibble * 64 + 7) / 15);
}

void ReadChannels(const uint8_t* settings, const uint8_t* panTable, TrackerModule& song) {
    // The channel count is one past the last slot that is not 255. Unused slots before it are kept
    // but marked disabled.
    uint32_t used = 0;
    for (uint32_t c = 0; c < kChannelSlots; ++c) {
        if (settings[c] != kUnusedChannel) used = c + 1;
    }
    song.channels = used;
    for (uint32_t c = 0; c < used; ++c) {
        TrackerChannel channel;
        const uint8_t s = settings[c];
        channel.disabled = s == kUnusedChannel || (s & kDisabledChannel) != 0;
        // ScreamTracker puts its left channels (L1..L8) at 3 and the others at 12 of 0..15.
        channel.pan = PanOf((s & 0x7F) < 8 ? 3 : 12);
        // The pan table overrides the default pan only for entries with bit 0x20 set; the low
        // nibble is then the pan 0..15.
        if (panTable && (panTable[c] & kPanGiven)) channel.pan = PanOf(panTable[c] & 0x0F);
        song.channelSettings.push_back(channel);
    }
}

void ReadSampleData(ByteReader& in, const std::string& what, uint32_t length, uint8_t flags,
                    bool isUnsigned, TrackerSample& sample) {
    const bool wide = flags & kSixteenBit, stereo = flags & kStereo;
    const size_t bytesPerFrame = wide ? 2 : 1;
    // Counted in 64 bits: a length near 2^32 must fail the bounds check, not wrap past it.
    const uint64_t size = uint64_t{length} * bytesPerFrame * (stereo ? 2 : 1);
    // On a 32-bit size_t the size is clamped rather than truncated, so an oversized length still
    // fails the bounds check.
    const uint8_t* bytes =
        in.take(static_cast<size_t>(std::min<uint64_t>(size, SIZE_MAX)), what.c_str());
    const auto value = [&](size_t i) {
        // 16-bit frames are little-endian.
        int v = wide ? bytes[2 * i] | bytes[2 * i + 1] << 8 : bytes[i];
        // Unsigned data is shifted down by half its range, so 8-bit 0x80 becomes 0. Signed data is
        // read as two's complement, so 0xFF becomes -1.
        if (isUnsigned)
            v -= wide ? 32768 : 128;
        else if (wide ? v >= 32768 : v >= 128)
            v -= wide ? 65536 : 256;
        return v;
    };
    sample.data.resize(length);
    for (uint32_t i = 0; i < length; ++i) {
        // A stereo sample holds its left channel, then its right: they are mixed into one.
        const int v = stereo ? (value(i) + value(i + length)) / 2 : value(i);
        sample.data[i] = static_cast<int16_t>(v);
    }
    sample.sixteenBit = wide;
    sample.stereo = stereo;
}

TrackerInstrument ReadInstrument(ByteReader& in, uint32_t number, bool isUnsigned) {
    const std::string name = "instrument " + std::to_string(number);
    // Kept so that field errors can name an offset relative to the instrument header, such as 0x1E
    // for the packing byte.
    const size_t start = in.position();
    TrackerInstrument instrument;
    const uint8_t type = in.u8((name + " type").c_str());
    in.skip(12, (name + " file name").c_str());
    // The data pointer is a 24-bit parapointer: a high byte followed by a little-endian low word.
    // For example, 0x01 and 0x0002 give paragraph 0x10002.
    const uint8_t memsegHigh = in.u8((name + " sample pointer").c_str());
    const uint16_t memsegLow = in.u16le((name + " sample pointer").c_str());
    const uint32_t length = in.u32le((name + " length").c_str());
    uint32_t loopStart = in.u32le((name + " loop start").c_str());
    uint32_t loopEnd = in.u32le((name + " loop end").c_str());
    const uint8_t volume = in.u8((name + " volume").c_str());
    in.skip(1, (name + " reserved byte").c_str());
    const uint8_t pack = in.u8((name + " packing").c_str());
    const uint8_t flags = in.u8((name + " flags").c_str());
    const uint32_t c4Speed = in.u32le((name + " C4 speed").c_str());
    in.skip(12, (name + " internal bytes").c_str());
    instrument.name = in.text(28, (name + " name").c_str());
    in.skip(4, (name + " signature").c_str());
    // Types 2..7 set the adlib flag and carry no sample; the full header has still been consumed.
    if (type >= kFirstAdlibType && type <= kLastAdlibType) {
        instrument.adlib = true;
        return instrument;
    }
    // Other types, and sample instruments of length 0, give an instrument with no samples.
    if (type != kSampleInstrument || length == 0) return instrument;  // empty
    // Only packing 0 is read; anything else stops the whole load.
    if (pack != 0) Fail(start + 0x1E, name + " is packed (ADPCM), which is not read");

    TrackerSample sample;
    sample.name = instrument.name;
    sample.volume = std::min<uint8_t>(volume, 64);
    // A C4 speed of 0 falls back to 8363.
    sample.c4Speed = c4Speed ? c4Speed : kDefaultC4Speed;
    // The header is fully read at this point, so the reader can jump to the data.
    in.seek(Paragraph(static_cast<uint32_t>(memsegHigh) << 16 | memsegLow),
            ("data of " + name).c_str());
    ReadSampleData(in, "data of " + name, length, flags, isUnsigned, sample);
    // The end is clamped into the sample before the start is clamped to the end, so a loop exists
    // only when end > start.
    loopEnd = std::min(loopEnd, length);
    loopStart = std::min(loopStart, loopEnd);
    if ((flags & kLooped) && loopEnd > loopStart) {
        sample.loop = TrackerLoop::Forward;
        sample.loopStart = loopStart;
        sample.loopLength = loopEnd - loopStart;
    }
    instrument.samples.push_back(std::move(sample));
    return instrument;
}

// The note byte: octave in the high nibble, semitone in the low; 255 none, 254 a note cut.
uint8_t NoteOf(uint8_t byte) {
    // For example, 0x43 is octave 4, semitone 3, giving 4 * 12 + 3 + 1 = 52. Semitones 12..15, and
    // notes past kScreamLastNote, give 0.
    if (byte == kEmptyNote) return 0;
    if (byte == kCutNote) return kTrackerNoteCut;
    const uint32_t octave = byte >> 4, semitone = byte & 0x0F;
    if (semitone > 11) return 0;
    const uint32_t note = octave * 12 + semitone + 1;
    return note <= kScreamLastNote ? static_cast<uint8_t>(note) : 0;
}

TrackerPattern ReadPattern(ByteReader& in, uint32_t number, uint32_t parapointer,
                           uint32_t channels) {
    TrackerPattern pattern;
    pattern.rows = kRows;
    pattern.cells.resize(kRows * channels);
    // Parapointer 0 gives 64 empty rows without touching the reader.
    if (parapointer == 0) return pattern;  // an empty pattern is not stored
    const std::string name = "pattern " + std::to_string(number);
    in.seek(Paragraph(parapointer), name.c_str());
    // The stored length is ignored; parsing ends after 64 row terminators instead.
    in.skip(2, (name + " length").c_str());
    for (uint32_t row = 0; row < kRows; ++row) {
        for (;;) {
            const uint8_t what = in.u8(name.c_str());
            if (what == 0) break;  // end of the row
            // The low five bits give the channel slot, and the three high bits say which fields
            // follow.
            const uint32_t channel = what & 31;
            TrackerCell cell;
            if (what & kHasNote) {
                // The note and instrument bytes always come as a pair.
                cell.note = NoteOf(in.u8(name.c_str()));
                cell.instrument = in.u8(name.c_str());
            }
            if (what & kHasVolume) {
                // Volumes are clamped to 0..64.
                cell.volume = std::min<uint8_t>(in.u8(name.c_str()), 64);
                cell.volumePresent = true;
            }
            if (what & kHasEffect) {
                cell.effect = in.u8(name.c_str());
                cell.param = in.u8(name.c_str());
            }
            // Channels past the last one in use are not played.
            if (channel < channels) pattern.cells[row * channels + channel] = cell;
        }
    }
    return pattern;
}

}  // namespace

bool LooksLikeS3m(const uint8_t* data, size_t size) {
    // The size check comes first, so the signature bytes at 0x2C..0x2F are inside the buffer.
    return size >= kHeaderSize && std::equal(data + kSignatureOffset, data + kSignatureOffset + 4,
                                             reinterpret_cast<const uint8_t*>("SCRM"));
}

TrackerModule ReadS3m(const uint8_t* data, size_t size) {
    if (size < kHeaderSize) throw FormatError("not an S3M file: too short for the 96-byte header");
    // A short file has already thrown above, so this Fail is only for a wrong signature.
    if (!LooksLikeS3m(data, size)) Fail(kSignatureOffset, "not an S3M file: no SCRM signature");
    ByteReader in(data, size);
    TrackerModule song;
    song.format = TrackerFormat::S3M;
    song.title = in.text(28, "song title");
    in.skip(1, "end-of-file mark");
    if (in.u8("file type") != kModuleType) Fail(0x1D, "not a ScreamTracker 3 module (file type)");
    in.skip(2, "reserved bytes");
    const uint16_t orderCount = in.u16le("order count");
    const uint16_t instrumentCount = in.u16le("instrument count");
    const uint16_t patternCount = in.u16le("pattern count");
    const uint16_t flags = in.u16le("flags");
    const uint16_t tracker = in.u16le("tracker version");
    const uint16_t sampleFormat = in.u16le("sample format");
    // Each count is limited by what the format can address, and the error names the header field's
    // offset.
    if (orderCount > kMaxOrders) Fail(0x20, std::to_string(orderCount) + " orders (at most 256)");
    if (instrumentCount > kMaxInstruments)
        Fail(0x22, std::to_string(instrumentCount) + " instruments (at most 255)");
    if (patternCount > kMaxPatterns)
        Fail(0x24, std::to_string(patternCount) + " patterns (at most 253)");
    in.skip(4, "signature");
    // The stored global volume is clamped to 0..64 and then doubled, giving 0..128.
    song.globalVolume = static_cast<uint8_t>(std::min<uint8_t>(in.u8("global volume"), 64) * 2);
    song.initialSpeed = in.u8("initial speed");
    song.initialTempo = in.u8("initial tempo");
    const uint8_t master = in.u8("master volume");
    // Bit 7 of the master volume byte is the stereo flag; the low seven bits are the volume.
    song.stereo = (master & 0x80) != 0;
    song.masterVolume = master & 0x7F;
    in.skip(1, "click removal");
    const uint8_t defaultPan = in.u8("default panning");
    in.skip(10, "reserved bytes");
    const uint8_t* settings = in.take(kChannelSlots, "channel settings");
    char version[12];
    std::snprintf(version, sizeof version, "0x%04x", tracker);
    song.tag = std::string("tracker ") + version;  // 0x1320: ScreamTracker 3.20
    song.amigaLimits = (flags & kAmigaLimitsFlag) != 0;
    // Fast slides are on if the header flag is set, or if the tracker version is exactly 0x1300.
    song.fastVolumeSlides = (flags & kFastSlidesFlag) != 0 || tracker == kTrackerFastSlides;
    // ScreamTracker plays its notes at the periods of its table; the references play songs saved by
    // other trackers (Impulse Tracker's id is 3xxx) at the exact frequencies, which LinearMode
    // gives.
    song.linearPeriods = tracker >> 12 != kScreamTrackerId;
    // A speed of 0 or a tempo below 33 is not set: the song keeps the defaults.
    if (song.initialSpeed == 0 || song.initialSpeed == 255) song.initialSpeed = 6;
    // Speeds of 0 or 255 become 6, and tempos below 33 become 125.
    if (song.initialTempo < 33) song.initialTempo = 125;

    // The order list starts directly after the header, at 0x60, which the offsets in the order
    // errors below rely on.
    const uint8_t* orders = in.take(orderCount, "order list");
    std::vector<uint16_t> instrumentPointers(instrumentCount), patternPointers(patternCount);
    for (uint16_t& p : instrumentPointers) p = in.u16le("instrument pointer");
    for (uint16_t& p : patternPointers) p = in.u16le("pattern pointer");
    // The pan table exists only when the default-panning byte is 252, and it follows the pointer
    // tables.
    const uint8_t* panTable =
        defaultPan == kDefaultPanTable ? in.take(kChannelSlots, "channel pans") : nullptr;
    // Must run after the pan table has been located, since it reads both tables.
    ReadChannels(settings, panTable, song);
    if (song.channels == 0) Fail(0x40, "no channel in use");

    // The order list ends at its first end marker; skip markers (254) stay.
    for (uint32_t i = 0; i < orderCount && orders[i] != 255; ++i) {
        // Skip markers (254) are kept as they are; any other entry must name a stored pattern. The
        // error offset is 0x60 plus the entry's index.
        if (orders[i] != 254 && orders[i] >= patternCount)
            Fail(0x60 + i, "order " + std::to_string(i) + " names pattern " +
                               std::to_string(orders[i]) + " of " + std::to_string(patternCount));
        song.orders.push_back(orders[i]);
    }
    // An order list that is empty, or whose first entry is the end marker, plays nothing.
    if (song.orders.empty()) Fail(0x60, "the order list plays no pattern");

    // Only sample format 2 is read as unsigned; every other value is read as signed.
    const bool isUnsigned = sampleFormat == kUnsignedSamples;
    for (uint32_t i = 0; i < instrumentCount; ++i) {
        // Instruments are numbered from 1 in messages, matching how cells refer to them.
        in.seek(Paragraph(instrumentPointers[i]), ("instrument " + std::to_string(i + 1)).c_str());
        song.instruments.push_back(ReadInstrument(in, i + 1, isUnsigned));
    }
    // Every pattern is sized by song.channels, so this loop depends on ReadChannels having run
    // first.
    for (uint32_t p = 0; p < patternCount; ++p)
        song.patterns.push_back(ReadPattern(in, p, patternPointers[p], song.channels));
    return song;
}
