/*
 * Runs CommandLine against a small option table, covering long and short forms, "--name=value",
 * "--" ending the options, refused options and repeatable options. It also covers the
 * ParseUnsigned and ParseNonNegative number parsers.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/common/command_line.h"

namespace {

// Each rule gives the long name, a short letter (0 for none) and whether the option takes a value.
const std::vector<OptionRule> Options = {
    {"output", 'o', true}, {"frames", 0, true}, {"quiet", 'q', false}};

bool Parse(CommandLine& line, const std::vector<std::string>& args, std::string& error) {
    return line.parse(args, Options, error);
}

TEST(CommandLine, OptionsInEveryFormAndPositionals) {
    CommandLine line;
    std::string error;
    // Positionals may come before options, and after "--" even "-b" is a positional.
    ASSERT_TRUE(Parse(line, {"a.vxmu", "-o", "x.wav", "--frames=12", "-q", "--", "-b"}, error))
        << error;
    EXPECT_EQ(line.value("output"), "x.wav");
    EXPECT_EQ(line.value("frames"), "12");
    EXPECT_TRUE(line.has("quiet"));
    EXPECT_EQ(line.positionals(), (std::vector<std::string>{"a.vxmu", "-b"}));
}

TEST(CommandLine, RefusesUnknownRepeatedAndIncompleteOptions) {
    // Each must fail with an error: an unknown long option, one option given under both names, a
    // missing value at the end, a value given to a flag, and an unknown short letter.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--nope"}, {"-o", "a", "--output", "b"}, {"--frames"}, {"--quiet=1"}, {"-x"}}) {
        CommandLine line;
        std::string error;
        EXPECT_FALSE(Parse(line, args, error)) << args[0];
        EXPECT_FALSE(error.empty());
    }
}

TEST(CommandLine, RepeatableOptionKeepsEveryValueInOrder) {
    CommandLine line;
    std::string error;
    // The fourth rule field makes line repeatable; an empty value is kept, and a name never given
    // yields no values.
    ASSERT_TRUE(line.parse({"--line", "a", "-o", "x", "--line=b", "--line", ""},
                           {{"line", 0, true, true}, {"output", 'o', true}}, error))
        << error;
    EXPECT_EQ(line.values("line"), (std::vector<std::string>{"a", "b", ""}));
    EXPECT_EQ(line.values("output"), (std::vector<std::string>{"x"}));
    EXPECT_TRUE(line.values("missing").empty());
}

TEST(ParseUnsigned, AcceptsWholeNumbersWithinTheLimit) {
    uint64_t value = 0;
    EXPECT_TRUE(ParseUnsigned("0", 2, value));
    EXPECT_EQ(value, 0u);
    EXPECT_TRUE(ParseUnsigned("65535", 65535, value));
    EXPECT_EQ(value, 65535u);
    EXPECT_TRUE(ParseUnsigned("18446744073709551615", UINT64_MAX, value));
    EXPECT_EQ(value, UINT64_MAX);
    // Each text is tried against a limit it must fail: "3" against 2, "65536" against 65535, and
    // the rest against UINT64_MAX. This rejects signs, spaces, decimals, empty text, and 2^64.
    for (const char* text : {"3", "65536", "", "-1", "+1", " 1", "1.0", "18446744073709551616"})
        EXPECT_FALSE(ParseUnsigned(
            text,
            std::string(text) == "65536" ? 65535 : (std::string(text) == "3" ? 2 : UINT64_MAX),
            value))
            << text;
}

TEST(ParseNonNegative, AcceptsDecimalsOnly) {
    double value = 0;
    EXPECT_TRUE(ParseNonNegative("1.5", value));
    EXPECT_DOUBLE_EQ(value, 1.5);
    EXPECT_TRUE(ParseNonNegative(".25", value));
    EXPECT_DOUBLE_EQ(value, 0.25);
    // A leading dot is accepted, but values that overflow to infinity, trailing units, and nan or
    // inf are refused.
    for (const char* text : {"", "-1", "abc", "1e999", "2s", "nan", "inf"})
        EXPECT_FALSE(ParseNonNegative(text, value)) << text;
}

}  // namespace
