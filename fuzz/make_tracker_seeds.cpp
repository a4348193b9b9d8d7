// Writes small XM, S3M, MOD and IT files, the seeds of the converter fuzz target, into the
// directory given as argument: every header field, cell packing, envelope, loop and sample width
// the readers know. Given a folder of reference songs as well, it adds the IT songs' headers:
// everything before their sample data, with the samples marked as holding none.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <dirent.h>
#include <string>
#include <vector>

#include "tests/support/byte_writer.h"
#include "tests/support/it_writer.h"
#include "tests/support/s3m_writer.h"

namespace {

// Two channels, two patterns (packed cells with every field, and one stored empty), an order
// naming a pattern that is not stored, one instrument with two samples (8-bit forward loop and
// 16-bit ping-pong), both envelopes with sustain and loop, and an instrument without samples.
std::vector<uint8_t> Xm(bool linear) {
    Bytes x;
    x.text("Extended Module: ", 17);
    x.text("seed", 20);
    x.u8(0x1A);
    x.text("seed writer", 20);
    x.u16(0x0104);
    x.u32(276);
    x.u16(3);
    x.u16(1);
    x.u16(2);
    x.u16(2);
    x.u16(2);
    x.u16(linear ? 1 : 0);
    x.u16(6);
    x.u16(125);
    x.u8(0);
    x.u8(1);
    x.u8(4);
    x.zeros(253);
    const std::vector<uint8_t> cells = {
        49,   1,    0x30, 0x0A, 0x20,        // note, instrument, volume, A20
        0x9F, 97,   2,    0xC8, 0x0E, 0xC0,  // key off, instrument 2, pan, EC0
        0x83, 60,   1,                       // note and instrument only
        0x98, 0x0F, 0x05,                    // F05
        0x88, 0x03,                          // 3xx without parameter
        0x9C, 0xF4, 0x14, 0x22,              // volume column Fx, K22
        0x80, 0x80, 0x80, 0x80, 0x80, 0x80};
    x.u32(9);
    x.u8(0);
    x.u16(6);
    x.u16(static_cast<unsigned>(cells.size()));
    x.b.insert(x.b.end(), cells.begin(), cells.end());
    x.u32(9);
    x.u8(0);
    x.u16(64);
    x.u16(0);  // stored empty

    const size_t instrument = x.b.size();
    x.u32(263);
    x.text("two samples", 22);
    x.u8(0);
    x.u16(2);
    x.u32(40);
    for (int n = 0; n < 96; ++n) x.u8(n < 48 ? 0 : 1);
    const unsigned volume[] = {0, 64, 10, 32, 20, 48, 40, 0};
    for (unsigned v : volume) x.u16(v);
    x.zeros(48 - sizeof volume / sizeof volume[0] * 2);
    const unsigned panning[] = {0, 0, 5, 64, 10, 32};
    for (unsigned v : panning) x.u16(v);
    x.zeros(48 - sizeof panning / sizeof panning[0] * 2);
    x.u8(4);
    x.u8(3);
    x.u8(1);
    x.u8(1);
    x.u8(3);
    x.u8(1);
    x.u8(0);
    x.u8(2);
    x.u8(7);
    x.u8(7);  // both envelopes on, with sustain and loop
    x.u8(1);
    x.u8(2);
    x.u8(3);
    x.u8(4);  // auto-vibrato
    x.u16(0x200);
    x.zeros(263 - (x.b.size() - instrument));
    x.u32(6);
    x.u32(2);
    x.u32(3);
    x.u8(48);
    x.u8(0xF0);
    x.u8(1);
    x.u8(64);
    x.u8(2);
    x.u8(0);
    x.text("8-bit", 22);
    x.u32(8);
    x.u32(2);
    x.u32(4);
    x.u8(64);
    x.u8(0x10);
    x.u8(0x12);
    x.u8(255);
    x.u8(0xF4);
    x.u8(0);
    x.text("16-bit", 22);
    for (int d : {0, 10, -5, -8, 100, -90}) x.u8(static_cast<uint8_t>(d));
    for (int d : {1000, -2000, 30000, -100}) x.u16(static_cast<uint16_t>(d));

    x.u32(29);
    x.text("empty", 22);
    x.u8(0);
    x.u16(0);  // no samples: the header ends here
    return x.b;
}

// Four or eight channels, two patterns, two samples (one looped, one with finetune).
std::vector<uint8_t> Mod(const char* tag, unsigned channels) {
    Bytes m;
    m.text("seed mod", 20);
    m.text("looped", 22);
    m.u16be(4);
    m.u8(0x00);
    m.u8(64);
    m.u16be(1);
    m.u16be(3);
    m.text("finetune", 22);
    m.u16be(2);
    m.u8(0x0F);
    m.u8(40);
    m.u16be(0);
    m.u16be(1);
    for (int s = 2; s < 31; ++s) m.zeros(30);
    m.u8(3);
    m.u8(127);
    m.u8(0);
    m.u8(1);
    m.u8(0);
    m.zeros(125);
    m.text(tag, 4);
    const uint8_t rows[][4] = {
        {0x01, 0xAC, 0x1C, 0x20},  // period 428, sample 1, C20
        {0x00, 0xD6, 0x23, 0x05},  // period 214, sample 2, 305
        {0x00, 0x00, 0x0E, 0xC2},  // EC2
        {0x03, 0x58, 0x1A, 0x12},  // period 856, A12
        {0x00, 0x00, 0x0F, 0x00},  // F00
        {0x00, 0x00, 0x0D, 0x10},  // D10
    };
    for (int p = 0; p < 2; ++p) {
        for (unsigned cell = 0; cell < 64 * channels; ++cell) {
            const uint8_t* bytes = rows[(cell + static_cast<unsigned>(p)) % 6];
            for (int i = 0; i < 4; ++i) m.u8(cell % 5 == 0 ? bytes[i] : 0);
        }
    }
    for (int v : {0, 64, -64, 127, 1, 2, -3, 4}) m.u8(static_cast<uint8_t>(v));
    for (int v : {-128, 50, 60, 70}) m.u8(static_cast<uint8_t>(v));
    return m.b;
}

ItSamplePlan ItSample(bool sixteenBit, bool compressed, bool it215, bool stereo) {
    ItSamplePlan s;
    s.sixteenBit = sixteenBit;
    s.compressed = compressed;
    s.it215 = it215;
    s.stereo = stereo;
    for (int i = 0; i < (stereo ? 96 : 48); ++i)
        s.frames.push_back(static_cast<int16_t>((i * 37 % 200 - 100) * (sixteenBit ? 250 : 1)));
    s.loopFlags = 0x10 | 0x20 | (it215 ? 0x40 : 0) | (stereo ? 0x80 : 0);
    s.loopStart = 8;
    s.loopEnd = 40;
    s.sustainStart = 4;
    s.sustainEnd = 20;
    s.rate = 11025;
    s.globalVolume = 48;
    s.panning = 0x80 | 20;
    return s;
}

// Every volume-column kind, note off, cut and fade, and letter effects, on three channels; a
// muted fourth channel, a skip marker and an order naming a pattern that is not stored.
ItSongPlan ItSong(bool instruments, bool linear) {
    ItSongPlan song;
    song.flags = static_cast<uint16_t>(0x01 | (linear ? 0x08 : 0) | (linear ? 0 : 0x30));
    song.samples = {ItSample(false, false, false, false), ItSample(true, true, false, false),
                    ItSample(false, true, true, true), ItSample(true, false, false, true)};
    song.channelPanning[1] = 0;
    song.channelPanning[2] = 100;
    song.channelPanning[3] = 0x80 | 64;
    song.channelVolume[1] = 32;
    song.orders = {0, 254, 1, 7, 255};
    ItPatternPlan p;
    p.rows = 32;
    const int volumes[] = {0, 64, 66, 76, 86, 96, 106, 116, 128, 160, 192, 194, 202, 204, 212, 65};
    for (uint8_t row = 0; row < 16; ++row) {
        p.cells.push_back({row, 0, 48 + row, row % 4 + 1, volumes[row], row + 1, row * 17});
        p.cells.push_back({row, 1, row % 3 ? 60 : 255, 2, -1, 7, row * 3});
        p.cells.push_back({row, 2, row % 2 ? 254 : 130, -1, row, 19, 0x10 * (row % 16) + 2});
        p.cells.push_back({row, 3, 60, 1});
    }
    song.patterns.push_back(p);
    ItPatternPlan packed;
    packed.rows = 2;
    packed.packed = {0x81, 0xFF, 60, 1, 30, 4, 0x44, 0x00, 0x81, 0xF0, 0x00};
    song.patterns.push_back(packed);
    if (!instruments) return song;
    for (int i = 0; i < 3; ++i) {
        ItInstrumentPlan ins;
        for (int n = 0; n < 120; ++n) {
            ins.keyboard[n][0] = static_cast<uint8_t>(std::min(119, n + i));
            ins.keyboard[n][1] = static_cast<uint8_t>(n % 5);
        }
        ins.newNoteAction = static_cast<uint8_t>(i + 1);
        ins.duplicateCheck = static_cast<uint8_t>(i);
        ins.fadeOut = static_cast<uint16_t>(i * 100);
        ins.globalVolume = static_cast<uint8_t>(128 - i * 40);
        ins.panning = static_cast<uint8_t>(i == 1 ? 10 : 0x80);
        ins.volumeSwing = static_cast<uint8_t>(i * 10);
        ins.filterCutoff = static_cast<uint8_t>(i == 2 ? 0x80 | 50 : 0);
        ins.volumeEnvelope = {static_cast<uint8_t>(i + 1 == 2 ? 0 : 1 | (i << 1)),
                              1,
                              2,
                              1,
                              2,
                              {{64, 0}, {20, 5}, {40, 9}, {0, 30}}};
        ins.panEnvelope = {1 | 2, 0, 1, 0, 0, {{-32, 0}, {32, 4}}};
        for (uint16_t t = 0; t < 25; ++t)
            ins.pitchEnvelope.nodes.push_back({static_cast<int8_t>(t - 12), t});
        ins.pitchEnvelope.flags = static_cast<uint8_t>(i == 2 ? 0x81 : 1);
        song.instruments.push_back(ins);
    }
    return song;
}

// An IT song with its samples marked empty and cut before their data.
std::vector<uint8_t> ItHeaders(std::vector<uint8_t> song) {
    if (song.size() < 192) return {};
    const auto u16 = [&](size_t at) { return static_cast<size_t>(song[at] | song[at + 1] << 8); };
    const auto u32 = [&](size_t at) {
        return at + 4 <= song.size()
                   ? static_cast<size_t>(song[at] | song[at + 1] << 8 | song[at + 2] << 16 |
                                         static_cast<uint32_t>(song[at + 3]) << 24)
                   : 0;
    };
    const size_t samples = 192 + u16(32) + 4 * u16(34);
    size_t end = song.size();
    for (size_t i = 0; i < u16(36); ++i) {
        const size_t header = u32(samples + 4 * i);
        if (header + 80 > song.size()) return {};
        if (u32(header + 72) >= header + 80) end = std::min(end, u32(header + 72));
        song[header + 18] &= static_cast<uint8_t>(~0x09);  // no data, not compressed
    }
    song.resize(end);
    return song;
}

std::vector<uint8_t> ReadFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        uint8_t buffer[65536];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
            bytes.insert(bytes.end(), buffer, buffer + n);
        std::fclose(f);
    }
    return bytes;
}

// Every effect letter and S sub-command with and without a parameter, the note cut, volumes;
// 8-bit looped, 16-bit stereo and AdLib instruments; order markers, a pan table and a disabled
// channel. `screamTracker` picks ScreamTracker 3.00 (fast slides, Amiga limits, unsigned mono
// samples) or Impulse Tracker (signed samples, stereo).
std::vector<uint8_t> S3m(bool screamTracker) {
    S3mSong song;
    std::vector<std::vector<S3mCell>> rows(64);
    for (uint8_t letter = 1; letter <= 27; ++letter) {
        for (uint8_t param : {0x00, 0x12, 0xF3, 0xB1}) {
            S3mCell c;
            c.channel = static_cast<uint8_t>(letter % 4);
            c.effect = letter;
            c.param = letter == 19 ? static_cast<uint8_t>(param ^ (letter << 4)) : param;
            c.note = param == 0x12 ? S3mNote(letter % 10, letter % 12) : 255;
            c.instrument = param == 0x12 ? static_cast<uint8_t>(letter % 4) : 0;
            c.volume = param == 0xF3 ? letter * 3 : -1;
            rows[(letter * 2 + param) % 64].push_back(c);
        }
    }
    S3mCell cut;
    cut.note = 254;
    rows[1].push_back(cut);
    song.patterns = {rows, {}};
    song.orders = {0, 254, 1, 255, 0};
    S3mSamplePlan looped;
    looped.frames = {0, 40, 80, 40, 0, -40, -80, -40};
    looped.loopStart = 2;
    looped.loopEnd = 8;
    looped.c4Speed = 22050;
    S3mSamplePlan wide;
    wide.sixteenBit = true;
    wide.stereo = !screamTracker;
    wide.frames = {1000, -1000, 30000, -32768, 5, 6};
    S3mSamplePlan adlib;
    adlib.type = 2;
    song.instruments = {looped, wide, adlib};
    song.channelSettings = {0, 8, 0x81, 9};
    if (screamTracker) {
        song.tracker = 0x1300;
        song.flags = 0x10;
        song.master = 0x30;
    } else {
        song.tracker = 0x3210;
        song.sampleFormat = 1;
        song.pans = {0x20, 0x2F, 0x27, 0x08};
    }
    return WriteS3m(song);
}

bool Write(const std::string& directory, const std::string& name,
           const std::vector<uint8_t>& bytes) {
    const std::string path = directory + "/" + name;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: make_tracker_seeds DIRECTORY [REFERENCE_SONGS]\n");
        return 2;
    }
    bool ok = Write(argv[1], "linear.xm", Xm(true)) && Write(argv[1], "amiga.xm", Xm(false)) &&
              Write(argv[1], "four.mod", Mod("M.K.", 4)) &&
              Write(argv[1], "eight.mod", Mod("8CHN", 8)) &&
              Write(argv[1], "screamtracker.s3m", S3m(true)) &&
              Write(argv[1], "impulse.s3m", S3m(false)) &&
              Write(argv[1], "samples.it", WriteIt(ItSong(false, true))) &&
              Write(argv[1], "instruments.it", WriteIt(ItSong(true, false)));
    DIR* references = argc == 3 ? opendir(argv[2]) : nullptr;
    while (dirent* e = references ? readdir(references) : nullptr) {
        const std::string name = e->d_name;
        if (name.size() < 3 || name.substr(name.size() - 3) != ".it") continue;
        const std::vector<uint8_t> headers = ItHeaders(ReadFile(std::string(argv[2]) + "/" + name));
        if (!headers.empty()) ok = ok && Write(argv[1], name + ".headers.it", headers);
    }
    if (references) closedir(references);
    if (!ok) {
        std::fprintf(stderr, "make_tracker_seeds: cannot write into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
