/*
 * Parses a four-byte-signature tracker module into a TrackerModule, reading strictly front to back
 * with one ByteReader: 20-byte title, 31 sample headers, song length, restart byte, the 128-slot
 * order table, the signature, the patterns, then every sample's data. The signature at byte 1080
 * is checked before any reading, since it alone gives the channel count that sizes each pattern.
 * During the header pass each sample's byte length is kept only as the size of its data buffer,
 * which the last pass then fills. Defaults for speed and tempo are set at the end, since the file
 * stores none.
 */
#include "tools/convert/mod_reader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "tools/convert/byte_reader.h"

namespace {

constexpr size_t kTagOffset = 1080;
constexpr int kSampleCount = 31;
constexpr int kRowsPerPattern = 64;
constexpr size_t kCellBytes = 4;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Period 428 (ProTracker C-2) plays at the reference rate of XM note C-4 (49).
constexpr double kReferencePeriod = 428.0;
constexpr int kReferenceNote = 49;

}  // namespace

uint32_t ModChannelsFromTag(const char tag[4]) {
    const std::string t(tag, 4);
    if (t == "M.K." || t == "M!K!" || t == "M&K!" || t == "FLT4" || t == "4CHN" || t == "N.T.")
        return 4;
    if (t == "FLT8" || t == "CD81" || t == "OKTA" || t == "OCTA") return 8;
    // Single-digit "nCHN" signatures: "6CHN" gives 6. "0CHN" gives 0, which callers reject like an
    // unknown tag.
    if (t.compare(1, 3, "CHN") == 0 && IsDigit(t[0])) return static_cast<uint32_t>(t[0] - '0');
    // Two-digit "nnCH" signatures: "12CH" gives 1 * 10 + 2 = 12.
    if (t.compare(2, 2, "CH") == 0 && IsDigit(t[0]) && IsDigit(t[1]))
        return static_cast<uint32_t>((t[0] - '0') * 10 + t[1] - '0');
    // "TDZ" plus one digit: "TDZ3" gives 3.
    if (t.compare(0, 3, "TDZ") == 0 && IsDigit(t[3])) return static_cast<uint32_t>(t[3] - '0');
    return 0;
}

bool LooksLikeMod(const uint8_t* data, size_t size) {
    // The four signature bytes must lie inside the buffer before they are read.
    if (size < kTagOffset + 4) return false;
    const uint32_t channels = ModChannelsFromTag(reinterpret_cast<const char*>(data + kTagOffset));
    // Same 1..32 range that ReadMod enforces, so anything accepted here passes ReadMod's signature
    // check.
    return channels >= 1 && channels <= 32;
}

uint8_t ModNoteFromPeriod(uint32_t period) {
    if (period == 0) return 0;
    // Each halving of the period is an octave up: period 214 gives 49 + lround(12 * 1) = 61, and
    // 856 gives 37. The result is clamped to 1..96.
    const long note = kReferenceNote + std::lround(12.0 * std::log2(kReferencePeriod / period));
    return static_cast<uint8_t>(note < 1 ? 1 : note > 96 ? 96 : note);
}

TrackerModule ReadMod(const uint8_t* data, size_t size) {
    if (size < kTagOffset + 4)
        throw FormatError("not a MOD file: too short for the 1084-byte header");
    TrackerModule song;
    song.format = TrackerFormat::MOD;
    song.tag.assign(reinterpret_cast<const char*>(data + kTagOffset), 4);
    song.channels = ModChannelsFromTag(song.tag.c_str());
    if (song.channels == 0 || song.channels > 32)
        throw FormatError("not a MOD file: unknown signature at offset 0x438");

    ByteReader in(data, size);
    song.title = in.text(20, "song title");
    for (int s = 0; s < kSampleCount; ++s) {
        TrackerInstrument instrument;
        TrackerSample sample;
        sample.name = in.text(22, "sample name");
        instrument.name = sample.name;
        // Lengths are stored in two-byte words, so 0xFFFF words become 131070 bytes.
        const uint32_t length = in.u16be("sample length") * 2u;
        const uint8_t finetune = in.u8("sample finetune") & 0x0F;
        // The low nibble is a signed 4-bit value, scaled by 16: 7 gives 112, 8 gives -128, 15
        // gives -16.
        sample.finetune = static_cast<int8_t>((finetune < 8 ? finetune : finetune - 16) * 16);
        sample.volume = in.u8("sample volume");
        if (sample.volume > 64) sample.volume = 64;
        uint32_t loopStart = in.u16be("sample loop start") * 2u;
        uint32_t loopLength = in.u16be("sample loop length") * 2u;
        // Both clamps keep the loop inside the sample. Because loopStart never exceeds length
        // afterwards, length - loopStart cannot wrap.
        if (loopStart > length) loopStart = length;
        if (loopLength > length - loopStart) loopLength = length - loopStart;
        sample.loopStart = loopStart;
        sample.loopLength = loopLength;
        // A loop of two bytes or fewer counts as no loop.
        sample.loop = loopLength > 2 ? TrackerLoop::Forward : TrackerLoop::None;
        sample.data.resize(length);  // filled below, after the patterns
        instrument.samples.push_back(std::move(sample));
        song.instruments.push_back(std::move(instrument));
    }
    const uint8_t songLength = in.u8("song length");
    in.u8("restart byte");
    // All 128 slots are consumed even when the song plays fewer, keeping the reader aligned with
    // the signature that follows.
    const uint8_t* orders = in.take(128, "order table");
    // The check comes after the read so that a truncated file reports the missing table first.
    if (songLength == 0 || songLength > 128)
        throw FormatError("song length " + std::to_string(songLength) +
                          " is out of range (1 to 128) at offset 0x3b6");
    song.orders.assign(orders, orders + songLength);
    uint32_t patternCount = 0;
    // Every slot counts, played or not, because the file stores patterns up to the highest number
    // in the whole table. A highest entry of 5 means 6 patterns are read.
    for (int i = 0; i < 128; ++i) patternCount = std::max<uint32_t>(patternCount, orders[i] + 1u);
    // The signature was already taken from the raw buffer; skipping it brings the reader to byte
    // 1084, where pattern data starts.
    in.skip(4, "signature");

    for (uint32_t p = 0; p < patternCount; ++p) {
        TrackerPattern pattern;
        pattern.rows = kRowsPerPattern;
        // Cells are row-major, with a row's channels side by side: cell (row, c) sits at row *
        // channels + c.
        pattern.cells.resize(kRowsPerPattern * song.channels);
        const uint8_t* bytes = in.take(kRowsPerPattern * song.channels * kCellBytes,
                                       ("pattern " + std::to_string(p)).c_str());
        for (TrackerCell& cell : pattern.cells) {
            // The instrument number is split between two bytes. Byte 0 gives its high nibble and
            // byte 2 its low one, so 0x10 and 0x3C give 0x13.
            cell.instrument = static_cast<uint8_t>((bytes[0] & 0xF0) | bytes[2] >> 4);
            // The period is 12 bits: the low nibble of byte 0 followed by byte 1.
            cell.note = ModNoteFromPeriod(static_cast<uint32_t>((bytes[0] & 0x0F) << 8 | bytes[1]));
            cell.effect = bytes[2] & 0x0F;
            cell.param = bytes[3];
            bytes += kCellBytes;
        }
        song.patterns.push_back(std::move(pattern));
    }
    for (int s = 0; s < kSampleCount; ++s) {
        TrackerSample& sample = song.instruments[s].samples[0];
        const size_t length = sample.data.size();
        const uint8_t* bytes = in.take(length, ("data of sample " + std::to_string(s + 1)).c_str());
        // Sample bytes are signed 8-bit values.
        for (size_t i = 0; i < length; ++i) sample.data[i] = static_cast<int8_t>(bytes[i]);
    }
    song.initialSpeed = 6;
    song.initialTempo = 125;
    return song;
}
