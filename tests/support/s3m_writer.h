/*
 * Builds an S3M file in one Bytes buffer, patching in offsets it learns later. WriteS3m writes the
 * header and order list and reserves the parapointer table. It then reserves an 80-byte header for
 * each instrument, writes the patterns, and last writes the sample data and fills each reserved
 * header. Every pointer is a paragraph number (offset / 16), taken after padding the buffer to a
 * 16-byte boundary. S3mNote packs the octave and semitone into one note byte.
 */
#pragma once
// Writes small ScreamTracker 3 (S3M) files from a description, for tests and fuzz seeds: the
// header at 0x00, orders and pointers at 0x60, then instruments, patterns and sample data each on
// a 16-byte paragraph.
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/byte_writer.h"

// A cell with no note, no instrument, volume -1 and a zero effect and param packs to its channel
// byte alone.
struct S3mCell {
    uint8_t channel = 0;
    uint8_t note = 255;  // octave << 4 | semitone; 255 none, 254 note cut
    uint8_t instrument = 0;
    int volume = -1;  // -1: no volume
    uint8_t effect = 0, param = 0;
};

struct S3mSamplePlan {
    uint8_t type = 1;         // 1 PCM, 2..7 AdLib
    // Written as signed values; WriteS3m offsets them when the song's format is unsigned.
    std::vector<int> frames;  // per channel when stereo: left, then right
    bool sixteenBit = false, stereo = false;
    uint32_t loopStart = 0, loopEnd = 0;  // a loop when loopEnd > 0
    uint8_t volume = 64;
    uint32_t c4Speed = 8363;
    // Copied to the header unchanged.
    uint8_t pack = 0;
};

struct S3mSong {
    std::vector<std::vector<std::vector<S3mCell>>> patterns;  // pattern, row (at most 64), cells
    std::vector<uint8_t> orders;
    std::vector<S3mSamplePlan> instruments;
    std::vector<uint8_t> channelSettings = {0, 8, 1, 9};     // the rest unused (255)
    std::vector<uint8_t> pans;                               // default pan table when not empty
    uint16_t flags = 0, tracker = 0x1320, sampleFormat = 2;  // unsigned samples
    uint8_t globalVolume = 64, speed = 6, tempo = 125, master = 0xB0;
};

// One note for octave (0..9) and semitone (0..11).
inline uint8_t S3mNote(unsigned octave, unsigned semitone) {
    return static_cast<uint8_t>(octave << 4 | semitone);
}

inline std::vector<uint8_t> WriteS3m(const S3mSong& song) {
    Bytes s;
    s.text("s3m test", 28);
    s.u8(0x1A);
    s.u8(16);
    s.u16(0);
    // The order count is rounded up to even and the extra order is 255: three orders become four.
    const size_t orders = song.orders.size() + (song.orders.size() & 1);
    s.u16(static_cast<unsigned>(orders));
    s.u16(static_cast<unsigned>(song.instruments.size()));
    s.u16(static_cast<unsigned>(song.patterns.size()));
    s.u16(song.flags);
    s.u16(song.tracker);
    s.u16(song.sampleFormat);
    s.text("SCRM", 4);
    s.u8(song.globalVolume);
    s.u8(song.speed);
    s.u8(song.tempo);
    s.u8(song.master);
    s.u8(0);
    // 252 tells readers a 32-byte pan table follows the pointers; 0 means none does.
    s.u8(song.pans.empty() ? 0 : 252);
    s.zeros(10);
    for (size_t c = 0; c < 32; ++c)
        s.u8(c < song.channelSettings.size() ? song.channelSettings[c] : 255);
    for (size_t i = 0; i < orders; ++i) s.u8(i < song.orders.size() ? song.orders[i] : 255);
    // Instrument pointers, then pattern pointers, two bytes each, filled by setPointer once each
    // block is placed.
    const size_t pointers = s.b.size();
    s.zeros(2 * (song.instruments.size() + song.patterns.size()));
    if (!song.pans.empty()) {
        for (size_t c = 0; c < 32; ++c) s.u8(c < song.pans.size() ? song.pans[c] : 0);
    }
    // Pads to the next 16-byte boundary and returns its paragraph: size 0x75 pads to 0x80 and
    // returns 8.
    const auto paragraph = [&s] {
        while (s.b.size() % 16) s.u8(0);
        return static_cast<unsigned>(s.b.size() / 16);
    };
    const auto setPointer = [&s](size_t at, unsigned value) {
        s.b[at] = static_cast<uint8_t>(value);
        s.b[at + 1] = static_cast<uint8_t>(value >> 8);
    };
    std::vector<size_t> headers;
    for (size_t i = 0; i < song.instruments.size(); ++i) {
        setPointer(pointers + 2 * i, paragraph());
        headers.push_back(s.b.size());
        // Left blank until the sample data's paragraph is known.
        s.zeros(80);
    }
    for (size_t p = 0; p < song.patterns.size(); ++p) {
        setPointer(pointers + 2 * (song.instruments.size() + p), paragraph());
        Bytes packed;
        // Always 64 rows: missing rows are a lone end-of-row 0, and plan rows past 64 are dropped.
        for (size_t row = 0; row < 64; ++row) {
            if (row < song.patterns[p].size()) {
                for (const S3mCell& c : song.patterns[p][row]) {
                    // An instrument alone still sets the note flag and writes note 255; a nonzero
                    // param alone writes the effect.
                    const bool note = c.note != 255 || c.instrument, volume = c.volume >= 0,
                               effect = c.effect || c.param;
                    packed.u8(c.channel | (note ? 0x20 : 0) | (volume ? 0x40 : 0) |
                              (effect ? 0x80 : 0));
                    if (note) {
                        packed.u8(c.note);
                        packed.u8(c.instrument);
                    }
                    if (volume) packed.u8(static_cast<unsigned>(c.volume));
                    if (effect) {
                        packed.u8(c.effect);
                        packed.u8(c.param);
                    }
                }
            }
            packed.u8(0);
        }
        // The length word counts itself: an empty pattern packs 64 zero bytes and writes 66.
        s.u16(static_cast<unsigned>(packed.b.size() + 2));
        s.b.insert(s.b.end(), packed.b.begin(), packed.b.end());
    }
    for (size_t i = 0; i < song.instruments.size(); ++i) {
        const S3mSamplePlan& in = song.instruments[i];
        const unsigned data = paragraph();
        // Only format 2 shifts values by 128 or 32768; any other format writes them as given,
        // masked to 8 or 16 bits.
        const bool isUnsigned = song.sampleFormat == 2;
        for (int v : in.frames) {
            if (in.sixteenBit)
                s.u16(static_cast<unsigned>(v + (isUnsigned ? 32768 : 0)) & 0xFFFF);
            else
                s.u8(static_cast<unsigned>(v + (isUnsigned ? 128 : 0)) & 0xFF);
        }
        Bytes h;
        h.u8(in.type);
        h.text("sample.raw", 12);
        // The data paragraph is 24 bits, high byte first: paragraph 0x12345 writes 0x01, then
        // 0x2345.
        h.u8(data >> 16);
        h.u16(data & 0xFFFF);
        // A stereo plan holds both channels, so its length is half the values.
        h.u32(static_cast<uint32_t>(in.frames.size() / (in.stereo ? 2 : 1)));
        h.u32(in.loopStart);
        h.u32(in.loopEnd);
        h.u8(in.volume);
        h.u8(0);
        h.u8(in.pack);
        // 1 loop, 2 stereo, 4 16-bit.
        h.u8((in.loopEnd ? 1 : 0) | (in.stereo ? 2 : 0) | (in.sixteenBit ? 4 : 0));
        h.u32(in.c4Speed);
        h.zeros(12);
        h.text("instrument " + std::to_string(i + 1), 28);
        h.text(in.type == 1 ? "SCRS" : "SCRI", 4);
        // The fields total 80 bytes, exactly the space reserved for this instrument.
        std::copy(h.b.begin(), h.b.end(), s.b.begin() + static_cast<long>(headers[i]));
    }
    return s.b;
}
