/*
 * Parses an XM file held in memory into a TrackerModule, and reports each structural fault as a
 * FormatError that carries a byte offset. ReadXm checks the fixed header and order table, then
 * reads patterns and instruments strictly in file order, since each one is found only through the
 * sizes of what comes before it. ReadPattern unpacks the packed note cells into a grid that is
 * channels wide. ReadInstrument reads the instrument header, then every sample header, then every
 * sample's data, and ReadSampleData undoes the delta coding. Order entries that name patterns
 * beyond those stored are then backed by empty patterns, so every order entry indexes a stored
 * pattern.
 */
#include "tools/convert/xm_reader.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "tools/convert/byte_reader.h"

namespace {

constexpr char kXmMagic[] = "Extended Module: ";
// Length of kXmMagic without its terminating NUL, which is all that the signature check compares
// and skips.
constexpr size_t kXmMagicLength = 17;
// Note value for key-off; ReadPattern clears any larger note value to 0.
constexpr uint8_t kXmKeyOff = 97;
constexpr int kMaxChannels = 64;
// Number of point slots an XM envelope stores, whatever its used point count.
constexpr int kMaxEnvelopePoints = 12;

// Appends the offset in hexadecimal, so offset 336 gives " (at offset 0x150)"; 40 bytes hold that
// text for any 64-bit size_t value.
[[noreturn]] void Malformed(const std::string& what, size_t offset) {
    char at[40];
    std::snprintf(at, sizeof at, " (at offset 0x%zx)", offset);
    throw FormatError(what + at);
}

// Reads one pattern header and its packed cells at the reader's position and appends the pattern
// to song.patterns. song.channels must already be set, since it fixes the row width. A packed size
// of 0 leaves every cell at its default.
void ReadPattern(ByteReader& in, TrackerModule& song, size_t index) {
    const size_t start = in.position();
    const uint32_t headerLength = in.u32le("pattern header");
    const uint8_t packing = in.u8("pattern header");
    const uint16_t rows = in.u16le("pattern header");
    const uint16_t packedSize = in.u16le("pattern header");
    if (packing != 0)
        Malformed("pattern " + std::to_string(index) + " uses unknown packing type " +
                      std::to_string(packing),
                  start);
    if (rows == 0 || rows > 256)
        Malformed("pattern " + std::to_string(index) + " has " + std::to_string(rows) +
                      " rows (1 to 256 allowed)",
                  start);
    // The header length comes from the file, so any extra header bytes are skipped rather than
    // assumed away.
    in.seek(start + headerLength, "pattern data");

    TrackerPattern pattern;
    pattern.rows = rows;
    // The grid is filled in the order the cells are packed, so the packed data must supply every
    // cell.
    pattern.cells.resize(static_cast<size_t>(rows) * song.channels);
    if (packedSize != 0) {
        // This bound is checked against the file before the loop, so a bad size cannot send the
        // cell reads past the end.
        const size_t end = in.position() + packedSize;
        if (end > in.size())
            Malformed("pattern " + std::to_string(index) + " data runs past the end of the file",
                      in.position());
        for (TrackerCell& cell : pattern.cells) {
            // Running out of packed bytes before the grid is full is an error, not an implied
            // empty tail.
            if (in.position() >= end)
                Malformed("pattern " + std::to_string(index) + " data ends before its last row",
                          in.position());
            uint8_t head = in.u8("pattern cell");
            // A head byte with bit 7 set is a mask of which of the five fields follow, from bit 0
            // (note) to bit 4 (parameter). Without bit 7, the byte is the note itself and the
            // other four fields always follow. So head 0x83 reads a note and an instrument, while
            // head 0x31 is note 49 followed by four more bytes.
            uint8_t fields = 0x1F;
            if (head & 0x80) {
                fields = head;
            } else {
                cell.note = head;
                fields = 0x1E;
            }
            // Only a masked head reads a note byte, because an unmasked head has already supplied
            // it.
            if (head & 0x80 && fields & 0x01) cell.note = in.u8("pattern cell");
            if (fields & 0x02) cell.instrument = in.u8("pattern cell");
            if (fields & 0x04) cell.volume = in.u8("pattern cell");
            if (fields & 0x08) cell.effect = in.u8("pattern cell");
            if (fields & 0x10) cell.param = in.u8("pattern cell");
            if (cell.note > kXmKeyOff) cell.note = 0;  // values above key-off are not notes
            // Checked after every cell, since a mask can demand up to five bytes when only one
            // remains.
            if (in.position() > end)
                Malformed("pattern " + std::to_string(index) + " cell runs past its packed size",
                          in.position());
        }
        // Lands exactly at the packed end even if the cells used fewer bytes than the header gave.
        in.seek(end, "next pattern");
    }
    song.patterns.push_back(std::move(pattern));
}

// Fills all twelve stored slots in file order; ReadInstrument trims the list to the used count
// only after it reads the counts.
void ReadEnvelope(ByteReader& in, TrackerEnvelope& envelope) {
    envelope.points.resize(kMaxEnvelopePoints);
    for (TrackerEnvelopePoint& p : envelope.points) {
        p.tick = in.u16le("envelope point");
        p.value = in.u16le("envelope point");
    }
}

// Undoes delta coding: each stored value is the difference from the previous sample, so a running
// sum with two's-complement wrap rebuilds the waveform. For 8-bit bytes 5, 3, 0xFE the samples are
// 5, 8, 6. Sixteen-bit values are little-endian pairs, and an odd last byte is consumed but not
// used.
void ReadSampleData(ByteReader& in, TrackerSample& sample, uint32_t byteLength, size_t instrument) {
    const uint8_t* bytes =
        in.take(byteLength, ("sample data of instrument " + std::to_string(instrument)).c_str());
    if (sample.sixteenBit) {
        sample.data.resize(byteLength / 2);
        int16_t value = 0;
        for (size_t i = 0; i < sample.data.size(); ++i) {
            value = static_cast<int16_t>(
                value + static_cast<int16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8));
            sample.data[i] = value;
        }
    } else {
        sample.data.resize(byteLength);
        int8_t value = 0;
        for (size_t i = 0; i < byteLength; ++i) {
            value = static_cast<int8_t>(value + static_cast<int8_t>(bytes[i]));
            sample.data[i] = value;
        }
    }
}

// Reads one instrument and its samples and appends it to song.instruments; index only labels error
// messages, and ReadXm passes 1-based numbers. The file holds the instrument header, then every
// sample header, then each sample's data in the same order, so the data lengths are kept until all
// headers have been read.
void ReadInstrument(ByteReader& in, TrackerModule& song, size_t index) {
    const size_t start = in.position();
    const uint32_t size = in.u32le("instrument header");
    TrackerInstrument instrument;
    instrument.name = in.text(22, "instrument name");
    // The instrument type byte is read and discarded.
    in.u8("instrument type");
    const uint16_t sampleCount = in.u16le("instrument header");
    if (sampleCount > 16)
        Malformed("instrument " + std::to_string(index) + " has " + std::to_string(sampleCount) +
                      " samples (at most 16)",
                  start);

    // Covers an instrument with no samples, which stores no size field; in that case the sample
    // loops below run zero times.
    uint32_t sampleHeaderSize = 40;
    if (sampleCount > 0) {
        sampleHeaderSize = in.u32le("instrument sample header size");
        const uint8_t* keymap = in.take(96, "instrument keymap");
        for (int n = 0; n < 96; ++n) {
            // Each of the 96 keymap entries must name one of this instrument's samples.
            if (keymap[n] >= sampleCount)
                Malformed("instrument " + std::to_string(index) + " maps a note to sample " +
                              std::to_string(keymap[n]) + " of " + std::to_string(sampleCount),
                          start);
            instrument.keymap[n] = keymap[n];
        }
        ReadEnvelope(in, instrument.volumeEnvelope);
        ReadEnvelope(in, instrument.panningEnvelope);
        const uint8_t volumePoints = in.u8("envelope counts");
        const uint8_t panningPoints = in.u8("envelope counts");
        if (volumePoints > kMaxEnvelopePoints || panningPoints > kMaxEnvelopePoints)
            Malformed("instrument " + std::to_string(index) + " has more than 12 envelope points",
                      start);
        // Trims the twelve read slots to the used counts; a count of 0 leaves an empty envelope.
        instrument.volumeEnvelope.points.resize(volumePoints);
        instrument.panningEnvelope.points.resize(panningPoints);
        instrument.volumeEnvelope.sustain = in.u8("envelope sustain");
        instrument.volumeEnvelope.loopStart = in.u8("envelope loop");
        instrument.volumeEnvelope.loopEnd = in.u8("envelope loop");
        instrument.panningEnvelope.sustain = in.u8("envelope sustain");
        instrument.panningEnvelope.loopStart = in.u8("envelope loop");
        instrument.panningEnvelope.loopEnd = in.u8("envelope loop");
        for (TrackerEnvelope* e : {&instrument.volumeEnvelope, &instrument.panningEnvelope}) {
            const uint8_t type = in.u8("envelope type");
            // Bit 0 turns the envelope on only when it has points, bit 1 enables sustain and bit 2
            // the loop; type 5 with 4 points gives an envelope that is on and looping, without
            // sustain.
            e->on = (type & 1) && !e->points.empty();
            e->sustainOn = type & 2;
            e->loopOn = type & 4;
        }
        instrument.vibrato.type = in.u8("auto-vibrato");
        instrument.vibrato.sweep = in.u8("auto-vibrato");
        instrument.vibrato.depth = in.u8("auto-vibrato");
        instrument.vibrato.rate = in.u8("auto-vibrato");
        instrument.fadeOut = in.u16le("fade-out");
    }
    // The instrument size counts from its own size field, so this skips any unread header bytes,
    // or the whole extension when there are no samples.
    in.seek(start + size, "instrument sample headers");

    std::vector<uint32_t> byteLengths;
    for (uint16_t s = 0; s < sampleCount; ++s) {
        const size_t headerStart = in.position();
        TrackerSample sample;
        const uint32_t length = in.u32le("sample header");
        uint32_t loopStart = in.u32le("sample header");
        uint32_t loopLength = in.u32le("sample header");
        sample.volume = in.u8("sample header");
        // A volume above 64 is clamped, not rejected.
        if (sample.volume > 64) sample.volume = 64;
        sample.finetune = static_cast<int8_t>(in.u8("sample header"));
        const uint8_t type = in.u8("sample header");
        sample.panning = in.u8("sample header");
        sample.relativeNote = static_cast<int8_t>(in.u8("sample header"));
        const uint8_t packing = in.u8("sample header");
        sample.name = in.text(22, "sample name");
        if (packing == 0xAD)
            Malformed("instrument " + std::to_string(index) +
                          " holds an ADPCM-compressed sample, which is not supported",
                      headerStart);
        sample.sixteenBit = type & 0x10;
        // Lengths and loop points are stored in bytes, and dividing by the frame size turns them
        // into sample frames.
        const uint32_t frameBytes = sample.sixteenBit ? 2 : 1;
        const uint32_t frames = length / frameBytes;
        loopStart /= frameBytes;
        loopLength /= frameBytes;
        // Keeps the loop inside the sample. Take a 16-bit sample of 1000 bytes (500 frames) with a
        // loop start of 1200 bytes: the start becomes 600 frames and is cut to 500. The loop
        // length is then cut to 0, which disables the loop below.
        if (loopStart > frames) loopStart = frames;
        if (loopLength > frames - loopStart) loopLength = frames - loopStart;
        sample.loopStart = loopStart;
        sample.loopLength = loopLength;
        // The low two bits select the loop mode, and value 3 is treated as ping-pong too.
        switch (type & 3) {
            case 1:
                sample.loop = TrackerLoop::Forward;
                break;
            case 2:
            case 3:
                sample.loop = TrackerLoop::PingPong;
                break;
            default:
                sample.loop = TrackerLoop::None;
                break;
        }
        if (loopLength == 0) sample.loop = TrackerLoop::None;
        byteLengths.push_back(length);
        instrument.samples.push_back(std::move(sample));
        // Moves to the next header by the declared size, so sample headers larger than the fields
        // read here are stepped over.
        in.seek(headerStart + sampleHeaderSize, "next sample header");
    }
    // Sample data begins right after the last header and is read in header order.
    for (uint16_t s = 0; s < sampleCount; ++s)
        ReadSampleData(in, instrument.samples[s], byteLengths[s], index);
    song.instruments.push_back(std::move(instrument));
}

}  // namespace

// Only the 17-byte signature is checked, so true does not mean the rest of the file is valid.
bool LooksLikeXm(const uint8_t* data, size_t size) {
    return size >= kXmMagicLength && std::memcmp(data, kXmMagic, kXmMagicLength) == 0;
}

// Each failed check throws FormatError with the offset of the fault.
TrackerModule ReadXm(const uint8_t* data, size_t size) {
    if (!LooksLikeXm(data, size))
        throw FormatError("not an XM file: the signature \"Extended Module: \" is missing");
    ByteReader in(data, size);
    TrackerModule song;
    song.format = TrackerFormat::XM;
    in.skip(kXmMagicLength, "XM header");
    song.title = in.text(20, "module name");
    // Skips the single byte between the module name and the tracker name.
    in.u8("XM header");
    song.tag = in.text(20, "tracker name");
    const uint16_t version = in.u16le("XM version");
    // The version holds major and minor in the high and low bytes, so 0x0103 is reported as "1.3".
    if (version < 0x0104)
        Malformed("XM version " + std::to_string(version >> 8) + "." +
                      std::to_string(version & 0xFF) + " is not supported (1.04 needed)",
                  58);
    // The header size counts from its own field, so the first pattern begins at headerStart +
    // headerSize.
    const size_t headerStart = in.position();
    const uint32_t headerSize = in.u32le("XM header size");
    const uint16_t songLength = in.u16le("song length");
    song.restartPosition = in.u16le("restart position");
    song.channels = in.u16le("channel count");
    const uint16_t patternCount = in.u16le("pattern count");
    const uint16_t instrumentCount = in.u16le("instrument count");
    const uint16_t flags = in.u16le("XM flags");
    const uint16_t speed = in.u16le("default speed");
    const uint16_t tempo = in.u16le("default tempo");
    // The offsets passed to Malformed here are the fixed file positions of the fields being
    // checked.
    if (song.channels == 0 || song.channels > kMaxChannels)
        Malformed("channel count " + std::to_string(song.channels) + " is out of range (1 to 64)",
                  68);
    if (songLength == 0 || songLength > 256)
        Malformed("song length " + std::to_string(songLength) + " is out of range (1 to 256)", 64);
    if (patternCount > 256)
        Malformed("pattern count " + std::to_string(patternCount) + " is above 256", 70);
    if (instrumentCount > 128)
        Malformed("instrument count " + std::to_string(instrumentCount) + " is above 128", 72);
    song.linearPeriods = flags & 1;
    // Speed and tempo are 16-bit fields, clamped to 255 to fit the module's byte fields.
    song.initialSpeed = static_cast<uint8_t>(speed > 255 ? 255 : speed);
    song.initialTempo = static_cast<uint8_t>(tempo > 255 ? 255 : tempo);
    // The order table always takes 256 bytes, and only the first songLength entries are kept.
    const uint8_t* orders = in.take(256, "order table");
    song.orders.assign(orders, orders + songLength);

    in.seek(headerStart + headerSize, "first pattern");
    // Patterns come before instruments in the file, and only their sizes locate what follows.
    for (uint16_t p = 0; p < patternCount; ++p) ReadPattern(in, song, p);
    for (uint16_t i = 0; i < instrumentCount; ++i) ReadInstrument(in, song, i + 1);
    // FastTracker 2 plays an order entry naming a pattern that is not stored as an empty 64-row
    // one.
    for (uint8_t order : song.orders) {
        // Adds every missing index up to the order's value, so with 3 stored patterns an order of
        // 5 adds patterns 3, 4 and 5.
        while (order >= song.patterns.size()) {
            TrackerPattern empty;
            empty.rows = 64;
            empty.cells.resize(64 * song.channels);
            song.patterns.push_back(std::move(empty));
        }
    }
    return song;
}
