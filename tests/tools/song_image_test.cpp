/*
 * Guards the committed song image data/glass_garden.vxm. It must equal, byte for byte, what
 * CompileSongText makes of data/glass_garden.vxs and stay within 128 KiB, and the compiled song
 * must have the shape that SongShape checks. Both tests read the files under VX_SOURCE_DIR and
 * skip when that variable is unset.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "player/module_format.h"
#include "tools/song/song_compile.h"
#include "tools/song/song_parser.h"

namespace {

std::string SourceDir() {
    const char* dir = std::getenv("VX_SOURCE_DIR");
    // An unset variable gives an empty string, which SetUp treats as a reason to skip.
    return dir ? dir : "";
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as empty, so SetUp's check also catches a missing source.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class GlassGarden : public ::testing::Test {
protected:
    void SetUp() override {
        if (SourceDir().empty()) GTEST_SKIP() << "VX_SOURCE_DIR is not set (run through CTest)";
        sourcePath_ = SourceDir() + "/data/glass_garden.vxs";
        source_ = ReadText(sourcePath_);
        ASSERT_FALSE(source_.empty()) << sourcePath_;
    }
    std::string sourcePath_;
    std::string source_;
};

}  // namespace

TEST_F(GlassGarden, CommittedImageIsTheCompiledSource) {
    const std::string committed = ReadText(SourceDir() + "/data/glass_garden.vxm");
    const std::vector<uint8_t> compiled = CompileSongText(source_, "data/glass_garden.vxs");
    // The sizes are compared first so that std::equal never reads past the end of the committed
    // bytes.
    ASSERT_EQ(compiled.size(), committed.size())
        << "recompile with: vxsong data/glass_garden.vxs -o data/glass_garden.vxm";
    EXPECT_TRUE(std::equal(compiled.begin(), compiled.end(),
                           reinterpret_cast<const uint8_t*>(committed.data())))
        << "recompile with: vxsong data/glass_garden.vxs -o data/glass_garden.vxm";
    EXPECT_LE(compiled.size(), 128u * 1024u);
}

TEST_F(GlassGarden, SongShape) {
    const ModuleContent song = CompileSong(ParseSong(source_, "data/glass_garden.vxs"));
    EXPECT_EQ(song.songFlags, 0x50u);
    ASSERT_EQ(song.channelCount, 8u);

    // Every channel plays notes; the palette is wide; the song is whole bars of 16 rows; no
    // command moves the position or changes the clock, so its length follows from its rows.
    std::set<uint32_t> channelsWithNotes;
    std::set<uint8_t> commands;
    uint64_t rows = 0;
    // Each order entry is a pattern index, so a pattern that is played twice counts its rows
    // twice.
    for (uint32_t order : song.orders) {
        ASSERT_LT(order, song.patterns.size());
        const ModulePattern& pattern = song.patterns[order];
        rows += pattern.rows;
        for (size_t i = 0; i < pattern.cells.size(); ++i) {
            const PatternCell& cell = pattern.cells[i];
            // Notes 1 to 119 are played pitches; 0 is an empty cell and 255 is a note-off.
            if (cell.note >= 1 && cell.note <= 119)
                channelsWithNotes.insert(static_cast<uint32_t>(i % song.channelCount));
            for (uint8_t command :
                 {static_cast<uint8_t>(cell.effect1 & CellEffectMask), cell.effect2}) {
                if (command != 0) commands.insert(command);
                EXPECT_TRUE(command < 20 || command > 23) << "position command " << int(command);
                EXPECT_TRUE(command != 36 && command != 37) << "clock command " << int(command);
            }
        }
    }
    EXPECT_EQ(channelsWithNotes.size(), 8u);
    EXPECT_GE(commands.size(), 12u);
    EXPECT_EQ(rows % 16, 0u);

    // One tick is 44100 / floor(tempo * 2 / 5) frames at the program's output rate.
    const uint32_t framesPerTick = 44100 / (song.initialTempo * 2 / 5);
    // The length is rows times ticks per row times frames per tick. For example, 1024 rows at
    // speed 6 and 882 frames a tick last 5,419,008 / 44100 = 122.88 seconds.
    const double seconds = static_cast<double>(rows) * song.initialSpeed * framesPerTick / 44100.0;
    EXPECT_GE(seconds, 150.0);
    EXPECT_LE(seconds, 240.0);
}
