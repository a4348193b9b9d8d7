/*
 * Parses and compiles TinySong, a small song that uses most of the source syntax, and checks the
 * parsed SongSource and the compiled ModuleContent field by field. The error tests change one line
 * of TinySong at a time and require the SourceError message to begin with file:line:column and the
 * expected wording. Separate tests cover instrument-number checks made at compile time, the round
 * trip between note names and numbers, and the round trip between effect commands and their
 * three-letter mnemonics.
 */
#include <gtest/gtest.h>

#include <string>

#include "tools/song/effect_mnemonic.h"
#include "tools/song/note_name.h"
#include "tools/song/song_compile.h"
#include "tools/song/song_parser.h"

namespace {

// A small complete song; the error cases below change one line of it.
const char* const TinySong = R"(; a tiny song
song
  title "tiny"
  flags linear centred-panning
  speed 5
  tempo 120
  global-volume 200
  channels 2
  panning -64 64
  memory ARP VIB GVS
  rows 16
end

instrument 01 "beep"
  sample tone note=C-4 period=16 length=0.05 volume=100 pan=-10
    sine
  end
  sample click note=C-6 rate=8000 length=0.01
    noise
  end
  map C-6 B-6 click
  volume-envelope 0:0 4:255 10:128 sustain=1 loop=1-2
  fadeout 512
end

track bar
  0-12/4      C-4 01 40 ARP37
  2,6         E-4 01
  14          OFF
end

track echo
  include bar offset=1 transpose=12 volume=20 fx1=DLY03
  3           ... .. .. VIB44 PANA0
end

pattern P
  1 bar
  2 echo transpose=-12
end

pattern Q rows=16
  2 echo
end

order P Q*2
order P
)";

// Replaces only the first occurrence. A missing snippet records a failure and returns the text
// unchanged, so that case also reports that no error was raised.
std::string Replace(const std::string& text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    std::string result = text;
    if (at != std::string::npos) result.replace(at, from.size(), to);
    return result;
}

}  // namespace

TEST(SongParser, ReadsSettingsInstrumentsTracksPatternsAndOrder) {
    const SongSource song = ParseSong(TinySong, "tiny.vxs");
    EXPECT_EQ(song.title, "tiny");
    // "linear centred-panning" gives 0x50, the same value that the glass_garden test checks.
    EXPECT_EQ(song.songFlags, 0x50u);
    EXPECT_EQ(song.speed, 5);
    EXPECT_EQ(song.tempo, 120);
    EXPECT_EQ(song.globalVolume, 200);
    EXPECT_EQ(song.channels, 2);
    EXPECT_EQ(song.panning, (std::vector<int>{-64, 64}));
    EXPECT_EQ(song.memoryMaskA,
              0x1u | 0x1000u | 0x1800000u);  // GVS also covers its two slide helpers
    // VIB's memory lands in the second mask.
    EXPECT_EQ(song.memoryMaskB, 0x80u);

    ASSERT_EQ(song.instruments.size(), 1u);
    const InstrumentSource& beep = song.instruments[0];
    ASSERT_EQ(beep.samples.size(), 2u);
    // period=16 is kept as given, and the volume and pan options become the sample's defaults.
    EXPECT_EQ(beep.samples[0].period, 16);
    EXPECT_EQ(beep.samples[0].defaultVolume, 100);
    EXPECT_EQ(beep.samples[0].defaultPanning, -10);
    EXPECT_EQ(beep.samples[1].baseNote, ParseNoteName("C-6"));
    EXPECT_DOUBLE_EQ(beep.samples[1].rate, 8000.0);
    // Three envelope points; sustain=1 and loop=1-2 name point indices.
    EXPECT_EQ(beep.volumeEnvelope.points.size(), 3u);
    EXPECT_EQ(beep.volumeEnvelope.sustainPoint, 1);
    EXPECT_EQ(beep.volumeEnvelope.loopStart, 1);
    EXPECT_EQ(beep.volumeEnvelope.loopEnd, 2);
    EXPECT_EQ(beep.fadeOut, 512);

    ASSERT_EQ(song.tracks.size(), 2u);
    const Track& bar = song.tracks[0];
    ASSERT_EQ(bar.rows.size(), 7u);  // 0, 4, 8, 12 from the range, 2 and 6, and 14
    // Row 8 comes from the range 0-12/4 and carries every column that line gives.
    EXPECT_EQ(bar.rows.at(8).note, ParseNoteName("C-4"));
    EXPECT_EQ(bar.rows.at(8).effect1, EffectFromMnemonic("ARP"));
    EXPECT_EQ(bar.rows.at(8).param1, 0x37);
    EXPECT_TRUE(bar.rows.at(8).hasVolume);
    EXPECT_EQ(bar.rows.at(8).volume, 0x40);
    // Rows 2 and 6 give no volume, so hasVolume stays false.
    EXPECT_FALSE(bar.rows.at(2).hasVolume);
    // OFF parses to note 255.
    EXPECT_EQ(bar.rows.at(14).note, 255);

    // The include moved every row on by one, transposed the notes and overrode their columns;
    // the note-off keeps its cell as it was, and a later row line replaces a whole cell.
    const Track& echo = song.tracks[1];
    // Row 0 of bar moves to row 1, and transpose=12 lifts C-4 to C-5; volume=20 is hex, so it
    // becomes 0x20.
    EXPECT_EQ(echo.rows.at(1).note, ParseNoteName("C-5"));
    EXPECT_EQ(echo.rows.at(1).volume, 0x20);
    EXPECT_EQ(echo.rows.at(1).effect1, EffectFromMnemonic("DLY"));
    EXPECT_EQ(echo.rows.at(1).param1, 3);
    // The note-off from row 14 moves to row 15 untransposed and without the include's volume.
    EXPECT_EQ(echo.rows.at(15).note, 255);
    EXPECT_FALSE(echo.rows.at(15).hasVolume);
    // Row 3 already held E-4 from bar's row 2; the later line replaces the whole cell, and its
    // "..." leaves no note.
    EXPECT_EQ(echo.rows.at(3).note, 0);
    EXPECT_EQ(echo.rows.at(3).effect2, EffectFromMnemonic("PAN"));

    ASSERT_EQ(song.patterns.size(), 2u);
    // Pattern P gives no rows=, so it takes the song's 16 rows.
    EXPECT_EQ(song.patterns[0].rows, 16);
    EXPECT_EQ(song.patterns[1].rows, 16);
    EXPECT_EQ(song.patterns[0].channels.at(1).transpose, -12);
    // "Q*2" puts Q in twice and the second order line adds P, giving P Q Q P.
    ASSERT_EQ(song.order.size(), 4u);
    EXPECT_EQ(song.order[1].pattern, "Q");
    EXPECT_EQ(song.order[2].pattern, "Q");
    EXPECT_EQ(song.order[3].pattern, "P");
}

TEST(SongParser, ErrorsNameFileLineColumnAndWhatWasExpected) {
    struct Case {
        const char* from;
        const char* to;
        const char* message;
    };
    // Each case replaces one snippet of TinySong. The panning mismatch is reported at 2:1, the
    // song block's own position. Too few rows for pattern Q is reported at 33:3, the include line
    // that moved echo's row, and the missing end at 42:1, where pattern Q begins.
    const Case cases[] = {
        {"\nsong\n", "\nsing\n",
         "tiny.vxs:2:1: expected 'song', 'instrument', 'track', 'pattern' or 'order', found "
         "'sing'"},
        {"  speed 5", "  speed fast",
         "tiny.vxs:5:9: expected the speed (a whole number), found 'fast'"},
        {"  tempo 120", "  tempo 300",
         "tiny.vxs:6:9: the tempo must lie between 3 and 255, found 300"},
        {"flags linear centred-panning", "flags linear centered",
         "tiny.vxs:4:16: unknown song flag 'centered'"},
        {"  panning -64 64", "  panning -64",
         "tiny.vxs:2:1: the song has 2 channels but 1 pannings"},
        {"  title \"tiny\"", "  title \"tiny", "tiny.vxs:3:9: unterminated quoted text"},
        {"memory ARP VIB GVS", "memory ARP VOL",
         "tiny.vxs:10:14: effect VOL has no parameter memory"},
        {"period=16 length", "length",
         "tiny.vxs:15:10: a sample needs either period=SAMPLES_PER_CYCLE or rate=HZ"},
        {"    sine\n", "    sine width=0.5\n",
         "tiny.vxs:16:10: unknown option 'width' (expected one of level, ratio"},
        {"    sine\n", "    sawtooth\n",
         "tiny.vxs:16:5: expected a generator (sine, saw, square, pulse, triangle, noise, fm)"},
        {"map C-6 B-6 click", "map C-6 B-6 clack", "tiny.vxs:21:15: unknown sample 'clack'"},
        {"map C-6 B-6 click", "map C-6 B-5 click",
         "tiny.vxs:21:11: the range ends before it starts"},
        {"0:0 4:255 10:128", "0:0 4:255 3:128",
         "tiny.vxs:22:29: envelope ticks must rise from point to point"},
        {"  2,6         E-4 01", "  2,6         H-4 01",
         "tiny.vxs:28:15: expected a note name such as C-4 or F#5, found 'H-4'"},
        {"  2,6         E-4 01", "  2,6         E-4 0G",
         "tiny.vxs:28:19: expected the instrument as two hex digits, found '0G'"},
        {"C-4 01 40 ARP37", "C-4 01 40 XYZ37", "tiny.vxs:27:25: unknown effect 'XYZ'"},
        {"C-4 01 40 ARP37", "C-4 01 40 ARP3", "tiny.vxs:27:25: expected an effect such as ARP37"},
        {"  0-12/4 ", "  0-12/0 ",
         "tiny.vxs:27:8: the row step must lie between 1 and 254, found 0"},
        {"  14          OFF", "  14          OFF 01 .. ..... ..... x",
         "tiny.vxs:29:37: unexpected 'x' at end of line"},
        {"include bar offset=1", "include bra offset=1", "tiny.vxs:33:11: unknown track 'bra'"},
        {"pattern Q rows=16", "pattern Q rows=1",
         "tiny.vxs:33:3: row 1 of track 'echo' lies beyond the 1 rows of pattern 'Q'"},
        {"  2 echo transpose=-12", "  3 echo",
         "tiny.vxs:39:3: the channel number must lie between 1 and 2, found 3"},
        {"order P Q*2", "order P R*2", "tiny.vxs:46:9: unknown pattern 'R'"},
        {"pattern Q rows=16\n  2 echo\nend", "pattern Q rows=16\n  2 echo\n",
         "tiny.vxs:42:1: the pattern block has no 'end'"},
    };
    for (const Case& c : cases) {
        const std::string text = Replace(TinySong, c.from, c.to);
        try {
            CompileSong(ParseSong(text, "tiny.vxs"));
            // Reaching this line means the changed text compiled without any error.
            ADD_FAILURE() << "no error for: " << c.to;
        } catch (const SourceError& error) {
            // Requiring find to return 0 makes this a prefix match, so a long message such as the
            // option list needs only its start here.
            EXPECT_EQ(std::string(error.what()).find(c.message), 0u)
                << "got:      " << error.what() << "\nexpected: " << c.message;
        }
    }
}

TEST(SongParser, CompileChecksInstrumentNumbersAgainstTheInstruments) {
    // Row 2 of bar now names instrument 02, which only CompileSong can check; the error points at
    // the row's line, column 3.
    const std::string undefined = Replace(TinySong, "  2,6         E-4 01", "  2,6         E-4 02");
    try {
        CompileSong(ParseSong(undefined, "tiny.vxs"));
        ADD_FAILURE() << "instrument 02 was accepted";
    } catch (const SourceError& error) {
        EXPECT_STREQ(error.what(), "tiny.vxs:28:3: instrument 02 is not defined");
    }
    const std::string gap = Replace(TinySong, "instrument 01 \"beep\"", "instrument 02 \"beep\"");
    try {
        CompileSong(ParseSong(gap, "tiny.vxs"));
        ADD_FAILURE() << "an instrument list starting at 02 was accepted";
    } catch (const SourceError& error) {
        EXPECT_EQ(
            std::string(error.what()).find("tiny.vxs:14:1: instrument numbers must run 01, 02, 03"),
            0u)
            << error.what();
    }
}

TEST(SongCompile, LaysTracksIntoPatternsAndBuildsInstrumentMaps) {
    const ModuleContent content = CompileSong(ParseSong(TinySong, "tiny.vxs"));
    EXPECT_EQ(content.songFlags, 0x50u);
    EXPECT_EQ(content.channelCount, 2u);
    EXPECT_EQ(content.initialSpeed, 5);
    EXPECT_EQ(content.initialTempo, 120);
    EXPECT_EQ(content.initialGlobalVolume, 200);
    EXPECT_EQ(content.channelDefaults, (std::vector<int8_t>{-64, 64}));
    // Order entries become pattern indices: P is 0 and Q is 1.
    EXPECT_EQ(content.orders, (std::vector<uint32_t>{0, 1, 1, 0}));
    ASSERT_EQ(content.patterns.size(), 2u);

    ModulePattern p = content.patterns[0];
    // cell takes the row, the channel index and the channel count; row 4 of the first channel
    // holds the 0-12/4 range of track bar.
    const PatternCell& c4 = p.cell(4, 0, 2);
    EXPECT_EQ(c4.note, ParseNoteName("C-4"));
    EXPECT_EQ(c4.instrument, 1);
    EXPECT_EQ(c4.volume, 0x40);
    // A cell with a volume column carries CellVolumeFlag in effect1 alongside the command.
    EXPECT_EQ(c4.effect1, EffectFromMnemonic("ARP") | CellVolumeFlag);
    EXPECT_EQ(c4.param1, 0x37);
    // Channel 2 plays the echo an octave down again: back at the original pitch, one row later.
    const PatternCell& echo = p.cell(5, 1, 2);
    EXPECT_EQ(echo.note, ParseNoteName("C-4"));
    EXPECT_EQ(echo.effect1, EffectFromMnemonic("DLY") | CellVolumeFlag);
    const PatternCell& empty = p.cell(1, 0, 2);
    EXPECT_EQ(empty.note, 0);
    EXPECT_EQ(empty.effect1, 0);

    ASSERT_EQ(content.instruments.size(), 1u);
    const Instrument& beep = content.instruments[0];
    // sampleMap is indexed by note minus one. Only C-6 to B-6 map to sample 1, click, and every
    // other note keeps sample 0, tone.
    EXPECT_EQ(beep.sampleMap[ParseNoteName("B-5") - 1], 0);
    EXPECT_EQ(beep.sampleMap[ParseNoteName("C-6") - 1], 1);
    EXPECT_EQ(beep.sampleMap[ParseNoteName("B-6") - 1], 1);
    EXPECT_EQ(beep.sampleMap[ParseNoteName("C-7") - 1], 0);
    // noteMap is indexed by the note itself and maps C-4 to itself.
    EXPECT_EQ(beep.noteMap[ParseNoteName("C-4")], ParseNoteName("C-4"));
    // Giving sustain and loop in the source turns on their flags along with the envelope.
    EXPECT_EQ(beep.envelopeFlags, VolumeEnvelopeOn | VolumeSustainOn | VolumeLoopOn);
    EXPECT_EQ(beep.volumePointCount, 3);
    EXPECT_EQ(beep.volumeEnvelopePoints[2].tick, 10);
    EXPECT_EQ(beep.volumeEnvelopePoints[2].value, 128);
    EXPECT_EQ(beep.fadeOut, 512);

    ASSERT_EQ(content.samples.size(), 2u);
    // The sine tone sample compiles delta coded, and its volume and pan defaults carry over.
    EXPECT_TRUE(content.samples[0].deltaCoded);
    EXPECT_EQ(content.samples[0].defaultVolume, 100);
    EXPECT_EQ(content.samples[0].defaultPanning, -10);
    // The rate=8000 sample keeps 8000 as its rate.
    EXPECT_EQ(content.samples[1].rate, 8000u);
}

TEST(NoteName, ParsesAndNamesTrackerNotes) {
    struct Case {
        const char* name;
        int note;
    };
    // Notes count up from C-0 = 1, twelve to an octave, so C-4 = 4 * 12 + 1 = 49 and A-4 = 58. B-9
    // would be 120 and parses to 0, as do E#4, lowercase names and names with a missing part.
    const Case cases[] = {{"C-0", 1},  {"C#0", 2},   {"B-0", 12}, {"C-4", 49},
                          {"A-4", 58}, {"A#9", 119}, {"B-9", 0},  {"E#4", 0},
                          {"c-4", 0},  {"C-", 0},    {"C4", 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(ParseNoteName(c.name), c.note) << c.name;
        if (c.note != 0) {
            // Only valid names must come back unchanged from NoteName.
            EXPECT_EQ(NoteName(c.note), c.name);
        }
    }
    // A-4 is 440 Hz, and C-4 lies nine semitones lower, at 440 * 2^(-9/12).
    EXPECT_NEAR(NoteFrequency(58), 440.0, 1e-9);
    EXPECT_NEAR(NoteFrequency(49), 261.6255653, 1e-6);
}

TEST(EffectMnemonic, EveryCommandHasOneNameAndBack) {
    int named = 0;
    // Every command byte from 0 to 255 is tried; an empty name means that command has no mnemonic.
    for (int command = 0; command < 256; ++command) {
        const std::string name = MnemonicOfEffect(static_cast<uint8_t>(command));
        if (name.empty()) continue;
        ++named;
        EXPECT_EQ(name.size(), 3u);
        EXPECT_EQ(EffectFromMnemonic(name), command) << name;
    }
    // Exactly 51 commands have names.
    EXPECT_EQ(named, 51);
    EXPECT_EQ(EffectFromMnemonic("TPO"), 4);
    EXPECT_EQ(EffectFromMnemonic("PVX"), 108);
    // Lowercase is not recognised and gives 0.
    EXPECT_EQ(EffectFromMnemonic("tpo"), 0);
}
