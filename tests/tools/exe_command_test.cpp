/*
 * Drives the vxexe command through RunTool with a small PE image as the stub. It writes an exe
 * that carries a module and a banner, extracts the module again, converts tracker modules first,
 * and checks exit codes and messages for usage errors, bad input and a missing stub. Each test
 * gets paths under the test temp directory named after the test. Set-up writes the embedded song
 * there and removes old outputs, and tests read a written exe back through ExtractSongModule.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "data/embedded_song.h"
#include "tests/support/minimal_pe.h"
#include "tests/support/reference_modules.h"
#include "tests/support/tool_run.h"
#include "tools/common/exit_codes.h"
#include "tools/common/file_bytes.h"
#include "tools/convert/convert_tracker_file.h"
#include "tools/exe/song_exe.h"
#include "tools/vxexe/exe_command.h"

namespace {

// The stub the command runs with: a small PE image, or none, as in a build without the cross
// compiler.
std::vector<uint8_t> stub = MinimalPe();

// Passes the file-scope stub, so a test that clears it changes what the command receives; SetUp
// restores it before each test.
int RunWithStub(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
    return RunExe(args, stub, out, err);
}

class ExeCommand : public ::testing::Test {
protected:
    void SetUp() override {
        stub = MinimalPe();
        base = ::testing::TempDir() + "vxexe_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // The song path contains a space, so paths must reach the command unsplit.
        song = base + " song.vxm";
        exe = base + ".exe";
        extracted = base + "_extracted.vxm";
        std::string error;
        ASSERT_TRUE(WriteFileBytes(song, Module(), error)) << error;
        // Removing old outputs keeps a file left by an earlier run from passing or failing the
        // Exists checks.
        for (const std::string& path : {exe, extracted}) std::remove(path.c_str());
    }
    void TearDown() override {
        for (const std::string& path : {song, exe, extracted}) std::remove(path.c_str());
    }

    static std::vector<uint8_t> Module() {
        return std::vector<uint8_t>(EmbeddedSongImage, EmbeddedSongImage + EmbeddedSongSize);
    }
    static ToolRun Run(const std::vector<std::string>& args) { return RunTool(RunWithStub, args); }
    static bool Exists(const std::string& path) { return std::ifstream(path).good(); }
    // The banner and module the written exe carries.
    void ReadExe(std::string& banner, std::vector<uint8_t>& module) const {
        std::vector<uint8_t> file;
        std::string error;
        ASSERT_TRUE(ReadFileBytes(exe, file));
        ASSERT_TRUE(ExtractSongModule(file, module, banner, error)) << error;
    }

    std::string base, song, exe, extracted;
};

TEST_F(ExeCommand, WritesTheExeAndExtractsTheModuleAgain) {
    if (EmbeddedSongSize == 0) GTEST_SKIP() << "no song image in data/";
    ToolRun run = Run({song, "-o", exe});
    ASSERT_EQ(run.code, ExitSuccess) << run.err;
    EXPECT_TRUE(run.err.empty()) << run.err;
    std::vector<uint8_t> written;
    ASSERT_TRUE(ReadFileBytes(exe, written));
    // rfind(..., 0) == 0 checks that the output begins with "<exe>: <size> bytes", and the size
    // must equal the written file's size.
    EXPECT_EQ(run.out.rfind(exe + ": " + std::to_string(written.size()) + " bytes", 0), 0u)
        << run.out;
    std::string banner;
    std::vector<uint8_t> module;
    ReadExe(banner, module);
    // A module has no title: the file's name alone.
    const std::string name = song.substr(song.find_last_of("/\\") + 1);
    EXPECT_EQ(banner, name + "\n");

    run = Run({"--extract", exe, "-o", extracted});
    ASSERT_EQ(run.code, ExitSuccess) << run.err;
    std::vector<uint8_t> back;
    ASSERT_TRUE(ReadFileBytes(extracted, back));
    EXPECT_EQ(back, Module());
    EXPECT_EQ(run.out, extracted + ": " + std::to_string(back.size()) + " bytes\n");
}

TEST_F(ExeCommand, BannerFromLinesOrFile) {
    if (EmbeddedSongSize == 0) GTEST_SKIP() << "no song image in data/";
    // 79 characters is accepted here, while 80 is refused in the usage test.
    const std::string line79(79, '~');
    struct Case {
        std::vector<std::string> options;
        std::string banner;
    };
    const std::string bannerFile = base + "_banner.txt";
    // The file mixes CRLF and LF endings; the expected banner has LF only and keeps the inner
    // double space.
    std::ofstream(bannerFile, std::ios::binary)
        << "\"glass garden\" / lanternfly\r\nmusic: orvane\n"
           "code:  tessellate\n";
    const Case cases[] = {
        {{"--banner-line", "one"}, "one\n"},
        {{"--banner-line", "", "--banner-line", line79, "--banner-line", " x "},
         "\n" + line79 + "\n x \n"},
        {{"--banner", bannerFile},
         "\"glass garden\" / lanternfly\nmusic: orvane\ncode:  tessellate\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {song, "-o", exe};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const ToolRun run = Run(args);
        ASSERT_EQ(run.code, ExitSuccess) << run.err;
        std::string banner;
        std::vector<uint8_t> module;
        ReadExe(banner, module);
        EXPECT_EQ(banner, c.banner);
        EXPECT_EQ(module, Module());
    }
    std::remove(bannerFile.c_str());
}

TEST_F(ExeCommand, TrackerSongsGoThroughTheConverterWithItsOptions) {
    const std::string dir = ReferenceModuleDir();
    if (dir.empty()) GTEST_SKIP() << "reference modules not found (set VX_REF_MODULES)";
    for (const char* name : {"vor_mph.xm", "tecnoballz_area1-game.mod"}) {
        SCOPED_TRACE(name);
        const std::string path = dir + "/" + name;
        std::vector<uint8_t> source;
        ASSERT_TRUE(ReadFileBytes(path, source));
        ConversionOptions options;
        options.stereoSeparation = 100;
        options.panLaw = PanLaw::Ours;
        // The expected image and report come from an in-process conversion that uses the same
        // options the command line passes.
        const ConversionResult converted = ConvertTrackerFile(source, options);
        ASSERT_TRUE(converted.ok) << converted.error;

        const ToolRun run =
            Run({path, "-o", exe, "--stereo-separation", "100", "--pan-law", "ours", "--report"});
        ASSERT_EQ(run.code, ExitSuccess) << run.err;
        // The report text must open the output.
        EXPECT_EQ(run.out.find(converted.report.text()), 0u) << run.out;
        std::string banner;
        std::vector<uint8_t> module;
        ReadExe(banner, module);
        EXPECT_EQ(module, converted.image);
        // When the converter found a title, the banner has it quoted on its own line, followed by
        // the file name.
        const std::string title = converted.title.empty() ? "" : "\"" + converted.title + "\"\n";
        EXPECT_EQ(banner, title + name + "\n");
    }
}

TEST_F(ExeCommand, UsageAndBannerErrorsExitTwoWithoutOutput) {
    const std::string bannerFile = base + "_banner.txt";
    std::ofstream(bannerFile, std::ios::binary) << "1\n2\n3\n4\n";
    // These are the usage errors: no arguments, no -o or no value for it, two inputs, an option
    // vxexe lacks, and --banner with --banner-line. Also refused are four banner lines from a file
    // or options, an 80-character line, a tab, bytes outside ASCII, a separation above 100, an
    // unknown pan law, --report for a VXmu module, and banner or conversion options with
    // --extract.
    const std::vector<std::vector<std::string>> usages = {
        {},
        {song},
        {song, "-o"},
        {song, song, "-o", exe},
        {song, "-o", exe, "--frames", "1"},
        {song, "-o", exe, "--banner", bannerFile, "--banner-line", "x"},
        {song, "-o", exe, "--banner", bannerFile},
        {song, "-o", exe, "--banner-line", "1", "--banner-line", "2", "--banner-line", "3",
         "--banner-line", "4"},
        {song, "-o", exe, "--banner-line", std::string(80, 'x')},
        {song, "-o", exe, "--banner-line", "tab\there"},
        {song, "-o", exe, "--banner-line", "caf\xc3\xa9"},
        {song, "-o", exe, "--stereo-separation", "101"},
        {song, "-o", exe, "--pan-law", "loud"},
        {song, "-o", exe, "--report"},  // a VXmu module is not converted
        {"--extract", exe, "-o", extracted, "--banner-line", "x"},
        {"--extract", exe, "-o", extracted, "--stereo-separation", "50"},
    };
    for (const std::vector<std::string>& args : usages) {
        const ToolRun run = Run(args);
        std::string joined;
        for (const std::string& a : args) joined += a + " ";
        EXPECT_EQ(run.code, ExitUsage) << joined;
        EXPECT_NE(run.err.find("usage: vxexe"), std::string::npos) << joined << run.err;
        // A usage error must create neither output; SetUp removed both beforehand.
        EXPECT_FALSE(Exists(exe)) << joined;
        EXPECT_FALSE(Exists(extracted)) << joined;
    }
    std::remove(bannerFile.c_str());
}

TEST_F(ExeCommand, BadInputExitsOneNamingTheFileWithoutOutput) {
    const std::string garbage = base + "_garbage.xm", cutModule = base + "_cut.vxm";
    std::string error;
    // 2000 identical bytes that form no tracker module.
    ASSERT_TRUE(WriteFileBytes(garbage, std::vector<uint8_t>(2000, 0x41), error));
    std::vector<uint8_t> cut = Module();
    cut.resize(cut.size() / 2);
    // Halving the module cuts it short; if the image is too small to halve, a fixed eight-byte
    // image is written instead.
    if (cut.size() < 60) cut.assign({'V', 'X', 'm', 'u', 1, 0, 1, 0});
    ASSERT_TRUE(WriteFileBytes(cutModule, cut, error));
    // noFolder lies in a directory that does not exist, so opening the output fails.
    const std::string missing = base + "_missing.vxm", noFolder = base + "_no/folder.exe";
    struct Case {
        std::vector<std::string> args;
        std::string message;
        std::string output;
    };
    const Case cases[] = {
        {{missing, "-o", exe}, missing + ": cannot read the file", exe},
        {{garbage, "-o", exe}, garbage + ": not a tracker module", exe},
        {{cutModule, "-o", exe}, cutModule + ": not a valid module", exe},
        {{song, "-o", exe, "--banner", missing}, missing + ": cannot read the file", exe},
        {{song, "-o", noFolder}, "cannot open " + noFolder, noFolder},
        {{"--extract", song, "-o", extracted}, song + ": not a Windows executable", extracted},
        {{"--extract", missing, "-o", extracted}, missing + ": cannot read the file", extracted},
    };
    for (const Case& c : cases) {
        const ToolRun run = Run(c.args);
        EXPECT_EQ(run.code, ExitFailure) << c.message;
        // Messages carry the "vxexe: " prefix, and each case names the output that must not
        // appear.
        EXPECT_NE(run.err.find("vxexe: " + c.message), std::string::npos) << run.err;
        EXPECT_FALSE(Exists(c.output)) << c.message;
    }
    // An exe of the stub alone is no exe that vxexe made.
    std::string noSong = base + "_stub.exe";
    ASSERT_TRUE(WriteFileBytes(noSong, MinimalPe(), error));
    const ToolRun run = Run({"--extract", noSong, "-o", extracted});
    EXPECT_EQ(run.code, ExitFailure);
    EXPECT_NE(run.err.find(noSong + ": not made by vxexe"), std::string::npos) << run.err;
    EXPECT_FALSE(Exists(extracted));
    for (const std::string& path : {garbage, cutModule, noSong}) std::remove(path.c_str());
}

TEST_F(ExeCommand, WithoutAStubItSaysItCannotWriteExes) {
    // An empty stub makes the command fail with exit code 1 and write nothing.
    stub.clear();
    const ToolRun run = Run({song, "-o", exe});
    EXPECT_EQ(run.code, ExitFailure);
    EXPECT_NE(run.err.find("built without the Windows cross compiler and cannot write exes"),
              std::string::npos)
        << run.err;
    EXPECT_FALSE(Exists(exe));
}

}  // namespace
