/*
 * Parses song source text into a SongSource. SplitSourceLines first splits the text into lines of
 * tokens, and Parser walks those lines with a single cursor, pos_. The first token of each
 * top-level line selects a parser for song, instrument, track or pattern. Each of these consumes
 * lines through nextInBlock up to its 'end' and leaves pos_ on the line after it; 'order' is a
 * single line. Names must be defined before use: maps refer to samples above them, and includes
 * and patterns refer to tracks above them. Order entries refer to patterns above them. Every error
 * is thrown as a SourceError holding the file, line and column of the offending text.
 */
#include "tools/song/song_parser.h"

#include <cerrno>
#include <cstdlib>
#include <set>

#include "player/effect_table.h"
#include "player/module_format.h"
#include "tools/song/effect_mnemonic.h"
#include "tools/song/note_name.h"
#include "tools/song/source_lexer.h"

namespace {

// Pairs a word allowed in the source with the bit it ORs into a flag word; flags() searches these
// tables linearly.
struct NamedFlag {
    const char* name;
    uint32_t value;
};

// Words accepted on the song block's 'flags' line, in any combination and order.
const NamedFlag SongFlagNames[] = {
    {"amiga-limits", AmigaLimits},
    {"row-slides", RowTimeVolumeSlides},
    {"skip-end-markers", EndMarkerSkipped},
    {"tremor-keeps-times", TremorKeepsTimes},
    {"centred-panning", CentredPanningCommand},
    {"linear", LinearMode},
    {"amiga-finetune", AmigaFinetuneMode},
};

// Words accepted on the song block's 'instrument-flags' line.
const NamedFlag InstrumentFlagNames[] = {
    {"keep-volume", InstrumentKeepsVolume},
    {"replay-note", InstrumentReplaysNote},
};

// Both helper bits are always set together: whenever memory names GVS, and when memory is 'all'.
constexpr uint32_t GlobalSlideHelperBits = GlobalSlideUpBit | GlobalSlideDownBit;
// Limit on points per envelope. The message in parseEnvelope repeats the number 12 as text, so
// both must change together.
constexpr int MaxEnvelopePoints = 12;

// key=value options of one line, in the order written.
struct Option {
    // Key is the text before the first '=' and value is everything after it, so "a=b=c" gives key
    // a and value "b=c".
    std::string key;
    std::string value;
    int column = 0;       // of the key
    int valueColumn = 0;  // of the value
};

// Single-use parser: parse() consumes lines_ from pos_ onward and fills song_, which it returns by
// value.
class Parser {
public:
    // Every later method reads lines_[pos_], and tokens[0] of each line is read without a size
    // check, so each split line is expected to hold at least one token.
    Parser(const std::string& text, const std::string& fileName)
        : file_(fileName), lines_(SplitSourceLines(text, fileName)) {}

    // Block parsers move pos_ past their own 'end'. Only the one-line 'order' case advances pos_
    // here.
    SongSource parse() {
        bool sawSong = false;
        while (pos_ < lines_.size()) {
            const SourceLine& line = lines_[pos_];
            const SourceToken& key = line.tokens[0];
            // A second song block is rejected. Instruments, tracks and patterns may still come
            // before the song block; they then see the song settings as they stand at that point,
            // such as rows and channels.
            if (key.text == "song") {
                if (sawSong) fail(key, "the song block appears twice");
                sawSong = true;
                parseSongBlock();
            } else if (key.text == "instrument") {
                parseInstrument();
            } else if (key.text == "track") {
                parseTrack();
            } else if (key.text == "pattern") {
                parsePattern();
            } else if (key.text == "order") {
                parseOrder(line);
                // An order line has no block, so parse steps past it itself.
                ++pos_;
            } else {
                fail(key, "expected 'song', 'instrument', 'track', 'pattern' or 'order', found '" +
                              key.text + "'");
            }
        }
        if (!sawSong) throw SourceError({file_, 1, 1}, "expected a 'song' block");
        // Several order lines append to the same list. Only an empty list is an error here.
        if (song_.order.empty())
            throw SourceError({file_, lastLineNumber(), 1}, "expected an 'order' line");
        return song_;
    }

private:
    // The line number always comes from the current line, lines_[pos_], so callers must only pass
    // tokens of that line.
    SourceLocation at(const SourceToken& token) const {
        return {file_, lines_[pos_].number, token.column};
    }
    // The fail helpers are [[noreturn]], so callers continue straight after a check without an
    // else.
    [[noreturn]] void fail(const SourceToken& token, const std::string& message) const {
        throw SourceError(at(token), message);
    }
    [[noreturn]] void failAt(int column, const std::string& message) const {
        throw SourceError({file_, lines_[pos_].number, column}, message);
    }
    // Points just past the last token of the line, for errors about something that should have
    // followed.
    [[noreturn]] void failAfter(const SourceLine& line, const std::string& message) const {
        throw SourceError({file_, line.number, line.endColumn}, message);
    }
    // Used for the error about a missing order line; 1 when the text has no lines at all.
    int lastLineNumber() const { return lines_.empty() ? 1 : lines_.back().number; }

    // Returns the token at index, or throws after the end of the line. For example, a bare "speed"
    // reports "expected the speed" where the value should have been.
    const SourceToken& need(const SourceLine& line, size_t index, const std::string& what) const {
        if (index >= line.tokens.size()) failAfter(line, "expected " + what);
        return line.tokens[index];
    }
    // count is the number of tokens allowed, keyword included. The first token beyond it is
    // reported.
    void noMore(const SourceLine& line, size_t count) const {
        if (line.tokens.size() > count)
            fail(line.tokens[count], "unexpected '" + line.tokens[count].text + "' at end of line");
    }

    // Numbers --------------------------------------------------------------------------------
    double number(const std::string& text, int column, double min, double max,
                  const std::string& what) const {
        // strtod must consume the whole text, so "44100Hz" fails as not a number instead of
        // reading 44100. errno catches values strtod cannot represent, and the range check below
        // then gives its own message with both bounds.
        char* end = nullptr;
        errno = 0;
        const double value = std::strtod(text.c_str(), &end);
        if (text.empty() || *end != '\0' || errno != 0)
            failAt(column, "expected " + what + ", found '" + text + "'");
        if (value < min || value > max)
            failAt(column, what + " must lie between " + Format(min) + " and " + Format(max) +
                               ", found " + text);
        return value;
    }
    // Same checks as number(), in base 10 only: "0x10" stops at 'x' and fails, while "010" reads
    // as ten. The range is checked on the long result, so the cast to int below is always within
    // min..max.
    int integer(const std::string& text, int column, int min, int max,
                const std::string& what) const {
        char* end = nullptr;
        errno = 0;
        const long value = std::strtol(text.c_str(), &end, 10);
        if (text.empty() || *end != '\0' || errno != 0)
            failAt(column, "expected " + what + " (a whole number), found '" + text + "'");
        if (value < min || value > max)
            failAt(column, what + " must lie between " + std::to_string(min) + " and " +
                               std::to_string(max) + ", found " + text);
        return static_cast<int>(value);
    }
    // Exactly two hex digits, in either case: "7f" gives 7*16+15 = 127. A single digit such as "7"
    // is rejected, so small values must be written "07".
    int hexByte(const SourceToken& token, int min, int max, const std::string& what) const {
        const std::string& text = token.text;
        int value = 0;
        if (text.size() != 2)
            fail(token, "expected " + what + " as two hex digits, found '" + text + "'");
        for (char c : text) {
            int digit = -1;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            else if (c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            if (digit < 0)
                fail(token, "expected " + what + " as two hex digits, found '" + text + "'");
            value = value * 16 + digit;
        }
        // The range is checked after the full value is read, so instrument "00" parses as 0 and
        // fails the minimum of 1.
        if (value < min || value > max)
            fail(token,
                 what + " must lie between " + Hex(min) + " and " + Hex(max) + ", found " + text);
        return value;
    }
    // ParseNoteName returning 0 is treated as "not a note", so 0 is never accepted as a note value
    // here.
    int note(const std::string& text, int column) const {
        const int value = ParseNoteName(text);
        if (value == 0)
            failAt(column, "expected a note name such as C-4 or F#5, found '" + text + "'");
        return value;
    }
    // std::to_string prints six decimals. The loop trims trailing zeros, then a bare dot, and
    // stops at the dot: 0.001 becomes "0.001000" and then "0.001", and 96000 becomes
    // "96000.000000" and then "96000".
    static std::string Format(double value) {
        std::string text = std::to_string(value);
        while (text.find('.') != std::string::npos && (text.back() == '0' || text.back() == '.')) {
            const bool dot = text.back() == '.';
            text.pop_back();
            if (dot) break;
        }
        return text;
    }
    // Two upper-case digits of the low byte, for messages: 255 gives "FF" and 1 gives "01".
    static std::string Hex(int value) {
        const char* digits = "0123456789ABCDEF";
        return std::string(1, digits[(value >> 4) & 15]) + digits[value & 15];
    }

    // key=value options; every key must be one of the allowed ones.
    std::vector<Option> options(const SourceLine& line, size_t from,
                                const std::vector<std::string>& allowed) const {
        // Every token from index 'from' onward must be key=value. The result keeps the written
        // order, but since repeats are rejected, callers can apply the options in any order.
        std::vector<Option> result;
        std::set<std::string> seen;
        for (size_t i = from; i < line.tokens.size(); ++i) {
            const SourceToken& token = line.tokens[i];
            const size_t eq = token.text.find('=');
            // "x", "=x" and "x=" are all rejected; the split happens at the first '='.
            if (eq == std::string::npos || eq == 0 || eq + 1 == token.text.size())
                fail(token, "expected key=value (one of " + Join(allowed) + "), found '" +
                                token.text + "'");
            Option option;
            option.key = token.text.substr(0, eq);
            option.value = token.text.substr(eq + 1);
            option.column = token.column;
            // The value column points at the first character after '='. For example, "rate=4x" at
            // column 10 gives valueColumn 15, so value errors point inside the token.
            option.valueColumn = token.column + static_cast<int>(eq) + 1;
            bool known = false;
            for (const std::string& name : allowed) known = known || name == option.key;
            if (!known)
                fail(token,
                     "unknown option '" + option.key + "' (expected one of " + Join(allowed) + ")");
            // std::set::insert reports false for a key seen before on this line, which makes it a
            // duplicate.
            if (!seen.insert(option.key).second)
                fail(token, "option '" + option.key + "' given twice");
            result.push_back(option);
        }
        return result;
    }
    // Comma-separated list of the allowed names, used only in error messages.
    static std::string Join(const std::vector<std::string>& names) {
        std::string text;
        for (size_t i = 0; i < names.size(); ++i) text += (i == 0 ? "" : ", ") + names[i];
        return text;
    }

    // Blocks ---------------------------------------------------------------------------------
    // Moves to the next line of a block; false at its 'end'. A block without 'end' is an error.
    bool nextInBlock(const std::string& block, const SourceLocation& opened) {
        // Advances first, so callers enter with pos_ on the block's head line. Running off the end
        // of the text reports the error at the block's opening.
        ++pos_;
        if (pos_ >= lines_.size())
            throw SourceError(opened, "the " + block + " block has no 'end'");
        const SourceLine& line = lines_[pos_];
        const std::string& key = line.tokens[0].text;
        if (key == "end") {
            noMore(line, 1);
            return false;
        }
        // A top-level keyword inside a block can only mean the 'end' was left out. The error goes
        // to the block's opening and names the line that broke it, instead of failing later on a
        // confusing setting. 'sample' is not in this list, because sample blocks nest inside
        // instrument blocks.
        if (key == "song" || key == "instrument" || key == "track" || key == "pattern" ||
            key == "order")
            throw SourceError(opened, "the " + block + " block has no 'end' before '" + key +
                                          "' on line " + std::to_string(line.number));
        return true;
    }

    void parseSongBlock() {
        // The opening location is saved now, because once the loop advances, the head is no longer
        // lines_[pos_].
        const SourceLocation opened = at(lines_[pos_].tokens[0]);
        // The 'song' head line takes no arguments.
        noMore(lines_[pos_], 1);
        while (nextInBlock("song", opened)) {
            const SourceLine& line = lines_[pos_];
            const SourceToken& key = line.tokens[0];
            if (key.text == "title") {
                // An unquoted title token is rejected even when it is present.
                const SourceToken& value = need(line, 1, "the title in quotes");
                if (!value.quoted) fail(value, "expected the title in quotes");
                song_.title = value.text;
                noMore(line, 2);
            } else if (key.text == "flags") {
                // A later flags line replaces the earlier value instead of merging with it; the
                // same holds for instrument-flags.
                song_.songFlags =
                    flags(line, SongFlagNames, sizeof SongFlagNames / sizeof SongFlagNames[0],
                          "song flag");
            } else if (key.text == "instrument-flags") {
                song_.instrumentFlags = flags(
                    line, InstrumentFlagNames,
                    sizeof InstrumentFlagNames / sizeof InstrumentFlagNames[0], "instrument flag");
            } else if (key.text == "speed") {
                // Each of these settings takes exactly one integer, and a repeated line overwrites
                // the earlier value.
                song_.speed = singleInteger(line, 1, 255, "the speed");
            } else if (key.text == "tempo") {
                song_.tempo = singleInteger(line, 3, 255, "the tempo");
            } else if (key.text == "global-volume") {
                song_.globalVolume = singleInteger(line, 0, 255, "the global volume");
            } else if (key.text == "channels") {
                song_.channels = singleInteger(line, 1, 64, "the channel count");
            } else if (key.text == "rows") {
                song_.defaultRows = singleInteger(line, 1, 255, "the rows per pattern");
            } else if (key.text == "panning") {
                // Each panning line replaces the previous list. It takes one value per remaining
                // token and needs at least one.
                song_.panning.clear();
                need(line, 1, "one panning per channel (-127 left .. 127 right)");
                for (size_t i = 1; i < line.tokens.size(); ++i)
                    song_.panning.push_back(integer(line.tokens[i].text, line.tokens[i].column,
                                                    -127, 127, "a panning"));
            } else if (key.text == "memory") {
                parseMemory(line);
            } else {
                fail(
                    key,
                    "expected a song setting (title, flags, speed, tempo, global-volume, channels, "
                    "panning, memory, instrument-flags, rows), found '" +
                        key.text + "'");
            }
        }
        // Checked after the block ends, so 'channels' and 'panning' may appear in either order. It
        // only applies when a panning list was given.
        if (!song_.panning.empty() && static_cast<int>(song_.panning.size()) != song_.channels)
            throw SourceError(opened, "the song has " + std::to_string(song_.channels) +
                                          " channels but " + std::to_string(song_.panning.size()) +
                                          " pannings");
        // Steps past the song block's 'end'.
        ++pos_;
    }

    // Exactly one value after the keyword; a second one is rejected by noMore before the value is
    // parsed.
    int singleInteger(const SourceLine& line, int min, int max, const std::string& what) const {
        const SourceToken& value = need(line, 1, what);
        noMore(line, 2);
        return integer(value.text, value.column, min, max, what);
    }

    // Returns the OR of the named bits. A line with no names gives 0, and naming a flag twice sets
    // the same bit again. The inner loop does not stop at the first match.
    uint32_t flags(const SourceLine& line, const NamedFlag* names, size_t count,
                   const std::string& what) const {
        uint32_t value = 0;
        for (size_t i = 1; i < line.tokens.size(); ++i) {
            const SourceToken& token = line.tokens[i];
            bool found = false;
            for (size_t k = 0; k < count; ++k) {
                if (token.text == names[k].name) {
                    value |= names[k].value;
                    found = true;
                }
            }
            if (!found) {
                std::string known;
                for (size_t k = 0; k < count; ++k)
                    known += (k == 0 ? "" : ", ") + std::string(names[k].name);
                fail(token,
                     "unknown " + what + " '" + token.text + "' (expected one of " + known + ")");
            }
        }
        return value;
    }

    // Both masks are cleared first, so each memory line replaces any earlier one. 'all' and 'none'
    // must stand alone on the line.
    void parseMemory(const SourceLine& line) {
        const SourceToken& first = need(line, 1, "'all', 'none' or effect mnemonics");
        song_.memoryMaskA = 0;
        song_.memoryMaskB = 0;
        if (first.text == "all" || first.text == "none") {
            noMore(line, 2);
            if (first.text == "all") {
                // 'all' sets every bit of both masks, plus the two global-slide helper bits, which
                // are kept in mask A.
                song_.memoryMaskA = AllMemoryBits(MemoryMask::A) | GlobalSlideHelperBits;
                song_.memoryMaskB = AllMemoryBits(MemoryMask::B);
            }
            return;
        }
        for (size_t i = 1; i < line.tokens.size(); ++i) {
            const SourceToken& token = line.tokens[i];
            // The effect descriptor tells which mask, A or B, holds this effect's memory bit.
            // Effects without memory are rejected instead of being ignored.
            const EffectDescriptor* effect = FindEffect(token.text.c_str());
            if (effect == nullptr)
                fail(token, "expected an effect mnemonic, found '" + token.text + "'");
            const ParameterMemory& memory = effect->memory;
            if (memory.mask == MemoryMask::None)
                fail(token, "effect " + token.text + " has no parameter memory");
            (memory.mask == MemoryMask::A ? song_.memoryMaskA : song_.memoryMaskB) |= memory.bit;
            // GVS additionally needs both global-slide helper bits in mask A.
            if (token.text == "GVS") song_.memoryMaskA |= GlobalSlideHelperBits;
        }
    }

    // Instruments ----------------------------------------------------------------------------
    void parseInstrument() {
        // The head line is "instrument NN "name"": a two-digit hex number from 01 to FF and a
        // quoted name, then the body lines up to 'end'.
        const SourceLine& head = lines_[pos_];
        InstrumentSource instrument;
        instrument.location = at(head.tokens[0]);
        instrument.number = hexByte(need(head, 1, "the instrument number (two hex digits)"), 1, 255,
                                    "the instrument number");
        const SourceToken& name = need(head, 2, "the instrument name in quotes");
        if (!name.quoted) fail(name, "expected the instrument name in quotes");
        instrument.name = name.text;
        noMore(head, 3);
        // Numbers are compared only against instruments already parsed, so a duplicate is reported
        // at its second definition.
        for (const InstrumentSource& other : song_.instruments) {
            if (other.number == instrument.number)
                fail(head.tokens[1], "instrument " + head.tokens[1].text + " is defined twice");
        }
        while (nextInBlock("instrument", instrument.location)) {
            const SourceLine& line = lines_[pos_];
            const SourceToken& key = line.tokens[0];
            if (key.text == "sample") {
                // A 'sample' line opens a nested block. parseSample consumes it through its own
                // 'end' and returns with pos_ on that 'end'.
                instrument.samples.push_back(parseSample(instrument));
            } else if (key.text == "map") {
                // A map line gives the first note, the last note and a sample name. Overlaps
                // between ranges are not checked here.
                NoteRange range;
                range.location = at(key);
                const SourceToken& from = need(line, 1, "the first note of the range");
                const SourceToken& to = need(line, 2, "the last note of the range");
                const SourceToken& sample = need(line, 3, "the sample name");
                noMore(line, 4);
                range.from = note(from.text, from.column);
                range.to = note(to.text, to.column);
                // from equal to to is allowed and maps a single note.
                if (range.to < range.from) fail(to, "the range ends before it starts");
                range.sample = sample.text;
                bool known = false;
                for (const SampleRecipe& recipe : instrument.samples)
                    known = known || recipe.name == sample.text;
                // Only samples already defined above in this instrument count, so a map must come
                // after its sample.
                if (!known)
                    fail(sample, "unknown sample '" + sample.text + "' (define it above the map)");
                instrument.map.push_back(range);
            } else if (key.text == "volume-envelope") {
                // Volume envelope values lie in 0..255 and panning values in -128..127. A repeated
                // line replaces the whole envelope.
                instrument.volumeEnvelope = parseEnvelope(line, 0, 255);
            } else if (key.text == "panning-envelope") {
                instrument.panningEnvelope = parseEnvelope(line, -128, 127);
            } else if (key.text == "fadeout") {
                instrument.fadeOut =
                    static_cast<uint16_t>(singleInteger(line, 0, 65535, "the fade-out step"));
            } else {
                fail(key,
                     "expected sample, map, volume-envelope, panning-envelope or fadeout, found '" +
                         key.text + "'");
            }
        }
        // At least one sample is required, while map lines are optional.
        if (instrument.samples.empty())
            throw SourceError(instrument.location,
                              "instrument " + Hex(instrument.number) + " has no sample");
        song_.instruments.push_back(instrument);
        ++pos_;
    }

    // Points TICK:VALUE come first, then sustain=N and loop=A-B, which refer to points by index.
    // For example, "0:64 10:32 30:0 sustain=1 loop=0-2" gives three points, with sustain on the
    // second and a loop over all three.
    EnvelopeSource parseEnvelope(const SourceLine& line, int minValue, int maxValue) const {
        EnvelopeSource envelope;
        for (size_t i = 1; i < line.tokens.size(); ++i) {
            const SourceToken& token = line.tokens[i];
            const size_t colon = token.text.find(':');
            const size_t eq = token.text.find('=');
            // The '=' test comes first, so a token holding both '=' and ':' is treated as an
            // option.
            if (eq != std::string::npos) {
                const std::string key = token.text.substr(0, eq);
                const std::string value = token.text.substr(eq + 1);
                const int valueColumn = token.column + static_cast<int>(eq) + 1;
                // last is the index of the newest point, and -1 with no points yet. The range
                // 0..-1 then rejects any sustain or loop written before the points.
                const int last = static_cast<int>(envelope.points.size()) - 1;
                if (key == "sustain") {
                    envelope.sustainPoint =
                        integer(value, valueColumn, 0, last, "the sustain point");
                } else if (key == "loop") {
                    // Both loop ends are point indices, and the end's minimum is the start, so
                    // loop=2-1 fails.
                    const size_t dash = value.find('-');
                    if (dash == std::string::npos)
                        failAt(valueColumn,
                               "expected loop=FIRST-LAST (point numbers), found '" + value + "'");
                    envelope.loopStart = integer(value.substr(0, dash), valueColumn, 0, last,
                                                 "the loop start point");
                    envelope.loopEnd =
                        integer(value.substr(dash + 1), valueColumn + static_cast<int>(dash) + 1,
                                envelope.loopStart, last, "the loop end point");
                } else {
                    fail(token, "unknown option '" + key + "' (expected sustain or loop)");
                }
                continue;
            }
            if (colon == std::string::npos)
                fail(token, "expected an envelope point TICK:VALUE, found '" + token.text + "'");
            // Once sustain= or loop= has been read, further points are refused, so the indices
            // checked against last stay within the final point list.
            if (envelope.sustainPoint >= 0 || envelope.loopStart >= 0)
                fail(token, "envelope points must come before sustain= and loop=");
            const int tick =
                integer(token.text.substr(0, colon), token.column, 0, 32767, "the point's tick");
            const int value =
                integer(token.text.substr(colon + 1), token.column + static_cast<int>(colon) + 1,
                        minValue, maxValue, "the point's value");
            // Ticks must rise strictly, and the first point must sit at tick 0.
            if (!envelope.points.empty() && tick <= envelope.points.back().first)
                fail(token, "envelope ticks must rise from point to point");
            if (envelope.points.empty() && tick != 0)
                fail(token, "the first envelope point must be at tick 0");
            // Reached when a 13th point is about to be added.
            if (static_cast<int>(envelope.points.size()) == MaxEnvelopePoints)
                fail(token, "an envelope holds at most 12 points");
            envelope.points.push_back({tick, value});
        }
        // With fewer than two points there is no shape, so the error points after the line.
        if (envelope.points.size() < 2)
            failAfter(line, "expected at least two envelope points TICK:VALUE");
        return envelope;
    }

    // Reads "sample NAME key=value ..." and then the sample's body lines up to its 'end'. Names
    // must be unique within this instrument only.
    SampleRecipe parseSample(const InstrumentSource& instrument) {
        const SourceLine& head = lines_[pos_];
        const SourceLocation opened = at(head.tokens[0]);
        SampleRecipe recipe;
        const SourceToken& name = need(head, 1, "the sample name");
        recipe.name = name.text;
        for (const SampleRecipe& other : instrument.samples) {
            if (other.name == recipe.name)
                fail(name, "sample '" + recipe.name + "' is defined twice in this instrument");
        }
        // The default seed is the 32-bit FNV-1a hash of "instrument name/sample name". It stays
        // the same across runs for the same names, changes when either name changes, and seed=
        // overrides it.
        uint32_t hash = 2166136261u;
        for (char c : instrument.name + "/" + recipe.name)
            hash = (hash ^ static_cast<uint8_t>(c)) * 16777619u;
        recipe.seed = hash;
        bool hasPeriod = false;
        bool hasRate = false;
        for (const Option& o : options(
                 head, 2,
                 {"note", "period", "rate", "length", "loop", "peak", "seed", "volume", "pan"})) {
            if (o.key == "note") {
                recipe.baseNote = note(o.value, o.valueColumn);
            } else if (o.key == "period") {
                recipe.period =
                    integer(o.value, o.valueColumn, 2, 4096, "the period (samples per cycle)");
                hasPeriod = true;
            } else if (o.key == "rate") {
                recipe.rate = number(o.value, o.valueColumn, 1000, 96000, "the sample rate");
                hasRate = true;
            } else if (o.key == "length") {
                recipe.seconds = number(o.value, o.valueColumn, 0.001, 10, "the length in seconds");
            } else if (o.key == "loop") {
                recipe.loopCycles =
                    integer(o.value, o.valueColumn, 1, 100000, "the loop length in cycles");
            } else if (o.key == "peak") {
                recipe.peak = number(o.value, o.valueColumn, 0.01, 1, "the peak");
            } else if (o.key == "seed") {
                // integer() parses into an int, so seeds are limited to 0..2147483647.
                recipe.seed = static_cast<uint32_t>(
                    integer(o.value, o.valueColumn, 0, 2147483647, "the seed"));
            } else if (o.key == "volume") {
                recipe.defaultVolume = static_cast<uint8_t>(
                    integer(o.value, o.valueColumn, 0, 255, "the default volume"));
            } else if (o.key == "pan") {
                recipe.defaultPanning = static_cast<int8_t>(
                    integer(o.value, o.valueColumn, -127, 127, "the default panning"));
            }
        }
        // Exactly one of period= and rate= is required. Giving both, or neither, is an error.
        if (hasPeriod == hasRate)
            fail(name, "a sample needs either period=SAMPLES_PER_CYCLE or rate=HZ");
        // A loop is counted in whole cycles, which only period= defines.
        if (recipe.loopCycles > 0 && !hasPeriod)
            fail(name, "a looped sample needs period= so that the loop holds whole cycles");
        while (nextInBlock("sample", opened)) parseSampleLine(recipe);
        // A sample body must add at least one generator; all other body lines are optional.
        if (recipe.generators.empty())
            throw SourceError(opened, "sample '" + recipe.name +
                                          "' has no generator (sine, saw, square, "
                                          "pulse, triangle, noise or fm)");
        return recipe;
    }

    // Generator lines and filter lines append in the order written. amp, pitch and drive set
    // fields, and a repeated line overwrites only the keys it names. A line with no options at
    // all, such as a bare 'drive', is accepted and changes nothing.
    void parseSampleLine(SampleRecipe& recipe) {
        const SourceLine& line = lines_[pos_];
        const SourceToken& key = line.tokens[0];
        static const struct {
            const char* name;
            Waveform waveform;
        } generators[] = {{"sine", Waveform::Sine},
                          {"saw", Waveform::Saw},
                          {"square", Waveform::Square},
                          {"pulse", Waveform::Pulse},
                          {"triangle", Waveform::Triangle},
                          {"noise", Waveform::Noise},
                          {"fm", Waveform::Fm}};
        for (const auto& g : generators) {
            if (key.text == g.name) {
                recipe.generators.push_back(parseGenerator(line, g.waveform));
                return;
            }
        }
        if (key.text == "amp") {
            for (const Option& o : options(line, 1, {"attack", "hold", "decay", "sustain"})) {
                // sustain is limited to 0..1 and the other keys to 0..10. The key itself serves as
                // the name in range errors.
                const double v =
                    number(o.value, o.valueColumn, 0, o.key == "sustain" ? 1 : 10, o.key);
                if (o.key == "attack")
                    recipe.amp.attack = v;
                else if (o.key == "hold")
                    recipe.amp.hold = v;
                else if (o.key == "decay")
                    recipe.amp.decay = v;
                else
                    recipe.amp.sustain = v;
            }
        } else if (key.text == "pitch") {
            for (const Option& o : options(line, 1, {"from", "time"})) {
                if (o.key == "from")
                    recipe.pitch.semitones =
                        number(o.value, o.valueColumn, -96, 96, "the pitch offset in semitones");
                else
                    recipe.pitch.time = number(o.value, o.valueColumn, 0, 10, "the glide time");
            }
        } else if (key.text == "drive") {
            for (const Option& o : options(line, 1, {"amount"}))
                recipe.drive = number(o.value, o.valueColumn, 0, 100, "the drive amount");
        } else if (key.text == "lowpass" || key.text == "highpass" || key.text == "bandpass" ||
                   key.text == "onepole-lowpass" || key.text == "onepole-highpass") {
            FilterRecipe filter;
            // The keyword selects the filter kind; the final else branch covers onepole-highpass,
            // the only remaining keyword.
            filter.kind = key.text == "lowpass"           ? FilterKind::LowPass
                          : key.text == "highpass"        ? FilterKind::HighPass
                          : key.text == "bandpass"        ? FilterKind::BandPass
                          : key.text == "onepole-lowpass" ? FilterKind::OnePoleLowPass
                                                          : FilterKind::OnePoleHighPass;
            // Matches both one-pole keywords by their 7-character prefix. These filters accept
            // only cutoff=.
            const bool onePole = key.text.compare(0, 7, "onepole") == 0;
            std::vector<std::string> allowed = {"cutoff"};
            if (!onePole) allowed = {"cutoff", "q", "to", "time"};
            bool hasCutoff = false;
            for (const Option& o : options(line, 1, allowed)) {
                if (o.key == "cutoff") {
                    filter.cutoff = number(o.value, o.valueColumn, 1, 100000, "the cutoff in Hz");
                    hasCutoff = true;
                } else if (o.key == "q") {
                    filter.q = number(o.value, o.valueColumn, 0.1, 50, "the resonance q");
                } else if (o.key == "to") {
                    filter.cutoffEnd =
                        number(o.value, o.valueColumn, 1, 100000, "the final cutoff in Hz");
                } else {
                    filter.sweepTime = number(o.value, o.valueColumn, 0, 10, "the sweep time");
                }
            }
            // cutoff= is required for every filter. q, to and time are optional and exist only on
            // the two-pole kinds.
            if (!hasCutoff) failAfter(line, "expected cutoff=HZ");
            recipe.filters.push_back(filter);
        } else {
            fail(
                key,
                "expected a generator (sine, saw, square, pulse, triangle, noise, fm), amp, pitch, "
                "a filter (lowpass, highpass, bandpass, onepole-lowpass, onepole-highpass), drive "
                "or "
                "end, found '" +
                    key.text + "'");
        }
    }

    // The allowed options depend on the waveform: width only for pulse, and mod, index, index-end
    // and decay only for fm.
    GeneratorRecipe parseGenerator(const SourceLine& line, Waveform waveform) const {
        GeneratorRecipe g;
        g.waveform = waveform;
        std::vector<std::string> allowed = {"level",  "ratio",  "freq", "detune",
                                            "voices", "spread", "phase"};
        if (waveform == Waveform::Pulse) allowed.push_back("width");
        if (waveform == Waveform::Fm) {
            allowed.push_back("mod");
            allowed.push_back("index");
            allowed.push_back("index-end");
            allowed.push_back("decay");
        }
        // Noise replaces the whole list, so it accepts only level=.
        if (waveform == Waveform::Noise) allowed = {"level"};
        bool hasIndexEnd = false;
        for (const Option& o : options(line, 1, allowed)) {
            if (o.key == "level")
                g.level = number(o.value, o.valueColumn, 0, 10, "the level");
            else if (o.key == "ratio")
                g.ratio = number(o.value, o.valueColumn, 0.001, 64, "the frequency ratio");
            else if (o.key == "freq")
                g.frequency = number(o.value, o.valueColumn, 0.1, 48000, "the frequency in Hz");
            else if (o.key == "detune")
                g.detuneCents = number(o.value, o.valueColumn, -1200, 1200, "the detune in cents");
            else if (o.key == "voices")
                g.voices = integer(o.value, o.valueColumn, 1, 16, "the number of voices");
            else if (o.key == "spread")
                g.spreadCents = number(o.value, o.valueColumn, 0, 1200, "the spread in cents");
            else if (o.key == "phase")
                g.phase = number(o.value, o.valueColumn, 0, 1, "the start phase in cycles");
            else if (o.key == "width")
                g.width = number(o.value, o.valueColumn, 0.01, 0.99, "the pulse width");
            else if (o.key == "mod")
                g.modulatorRatio = number(o.value, o.valueColumn, 0.001, 64, "the modulator ratio");
            else if (o.key == "index")
                g.index = number(o.value, o.valueColumn, 0, 50, "the modulation index");
            else if (o.key == "index-end") {
                g.indexEnd = number(o.value, o.valueColumn, 0, 50, "the final modulation index");
                hasIndexEnd = true;
            } else if (o.key == "decay")
                g.indexDecay = number(o.value, o.valueColumn, 0, 10, "the index decay time");
        }
        // Without index-end=, the index falls to 0 when decay= gave a positive time, and otherwise
        // stays constant. For example, "fm index=5 decay=0.5" gives an end of 0, while "fm index=5
        // decay=0" gives 5.
        if (!hasIndexEnd) g.indexEnd = g.indexDecay > 0 ? 0.0 : g.index;
        return g;
    }

    // Tracks ---------------------------------------------------------------------------------
    void parseTrack() {
        // A track body mixes row lines and include lines. They apply in the order written, so a
        // later line overwrites an earlier cell at the same row.
        const SourceLine& head = lines_[pos_];
        Track track;
        track.location = at(head.tokens[0]);
        const SourceToken& name = need(head, 1, "the track name");
        noMore(head, 2);
        track.name = name.text;
        // Compared only against tracks already finished, so a duplicate is reported at its second
        // definition.
        if (findTrack(track.name)) fail(name, "track '" + track.name + "' is defined twice");
        while (nextInBlock("track", track.location)) {
            const SourceLine& line = lines_[pos_];
            if (line.tokens[0].text == "include")
                includeTrack(line, track);
            else
                parseTrackRow(line, track);
        }
        // The track is added only after its body, so an include inside a track cannot find that
        // track itself.
        song_.tracks.push_back(track);
        ++pos_;
    }

    // Linear search by name. The returned pointer points into song_.tracks, so it is only used
    // before the next push_back.
    const Track* findTrack(const std::string& name) const {
        for (const Track& track : song_.tracks) {
            if (track.name == name) return &track;
        }
        return nullptr;
    }

    // Copies every row of an earlier track into this one, shifted by offset rows, with notes
    // transposed. The instrument, volume and effect overrides apply only to cells that hold a real
    // note, so note-offs and empty cells are copied unchanged.
    void includeTrack(const SourceLine& line, Track& track) const {
        const SourceToken& name = need(line, 1, "the name of a track defined above");
        const Track* other = findTrack(name.text);
        if (!other)
            fail(name, "unknown track '" + name.text + "' (tracks must be defined before use)");
        int transpose = 0;
        int offset = 0;
        // Overrides for the cells that hold a note (echoes, doublings on another instrument).
        int instrument = -1;
        int volume = -1;
        bool setFx1 = false, setFx2 = false;
        uint8_t fx1 = 0, param1 = 0, fx2 = 0, param2 = 0;
        for (const Option& o :
             options(line, 2, {"transpose", "offset", "instrument", "volume", "fx1", "fx2"})) {
            // Wraps the value in a token at its own column, so hexByte and effect() report errors
            // inside the option.
            SourceToken value{o.value, o.valueColumn, false};
            if (o.key == "transpose")
                transpose = integer(o.value, o.valueColumn, -96, 96, "the transposition");
            else if (o.key == "offset")
                offset = integer(o.value, o.valueColumn, -255, 255, "the row offset");
            else if (o.key == "instrument")
                instrument = hexByte(value, 1, 255, "the instrument");
            else if (o.key == "volume")
                volume = hexByte(value, 0, 255, "the volume");
            else if (o.key == "fx1") {
                effect(value, fx1, param1);
                setFx1 = true;
            } else {
                effect(value, fx2, param2);
                setFx2 = true;
            }
        }
        for (const auto& [row, cell] : other->rows) {
            const int target = row + offset;
            // Shifted rows must stay within 0..254. For example, row 250 with offset=10 lands on
            // 260 and fails.
            if (target < 0 || target > 254)
                fail(line.tokens[0],
                     "the offset moves row " + std::to_string(row) + " outside the pattern");
            SourceCell moved = cell;
            // Only notes in FirstNote..LastNote are transposed. A note-off (255) or an empty note
            // passes through unchanged.
            if (moved.note >= FirstNote && moved.note <= LastNote) {
                const int n = moved.note + transpose;
                if (n < FirstNote || n > LastNote)
                    fail(line.tokens[0], "the transposition moves a note outside C-0..B-9");
                moved.note = static_cast<uint8_t>(n);
            }
            if (moved.note >= FirstNote && moved.note <= LastNote) {
                if (instrument >= 0) moved.instrument = static_cast<uint8_t>(instrument);
                if (volume >= 0) {
                    moved.volume = static_cast<uint8_t>(volume);
                    moved.hasVolume = true;
                }
                if (setFx1) {
                    moved.effect1 = fx1;
                    moved.param1 = param1;
                }
                if (setFx2) {
                    moved.effect2 = fx2;
                    moved.param2 = param2;
                }
            }
            // The copy overwrites any cell already at the target row. Its location becomes the
            // include line, so later row-range errors in a pattern point there.
            track.rows[target] = moved;
            track.rowLocations[target] = at(line.tokens[0]);
        }
    }

    // Example: "3,7,10-12" gives 3, 7, 10, 11, 12, and "0-60/4" gives 0, 4, ..., 60. Each part's
    // column is tracked so errors point inside the token.
    std::vector<int> rowList(const SourceToken& token) const {
        // ROW, FIRST-LAST or FIRST-LAST/STEP, several joined by commas.
        std::vector<int> rows;
        const std::string& text = token.text;
        size_t start = 0;
        // The <= lets an empty text, or the empty part after a trailing comma as in "3,", be read
        // as a part that integer() then rejects.
        while (start <= text.size()) {
            size_t comma = text.find(',', start);
            if (comma == std::string::npos) comma = text.size();
            const std::string part = text.substr(start, comma - start);
            const int column = token.column + static_cast<int>(start);
            const size_t dash = part.find('-');
            const size_t slash = part.find('/');
            if (dash == std::string::npos) {
                if (slash != std::string::npos)
                    failAt(column, "a step needs a range FIRST-LAST/STEP, found '" + part + "'");
                rows.push_back(integer(part, column, 0, 254, "the row number"));
            } else {
                const int first = integer(part.substr(0, dash), column, 0, 254, "the first row");
                // The last row is the text between the dash and the slash, or everything after the
                // dash when there is no slash.
                const std::string rest = part.substr(
                    dash + 1, slash == std::string::npos ? std::string::npos : slash - dash - 1);
                // The minimum is first, so a falling range such as 8-4 is rejected.
                const int last =
                    integer(rest, column + static_cast<int>(dash) + 1, first, 254, "the last row");
                int step = 1;
                if (slash != std::string::npos)
                    step = integer(part.substr(slash + 1), column + static_cast<int>(slash) + 1, 1,
                                   254, "the row step");
                // The step need not land on last: 0-10/4 gives 0, 4 and 8.
                for (int row = first; row <= last; row += step) rows.push_back(row);
            }
            if (comma == text.size()) break;
            start = comma + 1;
        }
        return rows;
    }

    // The line reads ROWS NOTE [INSTR [VOL [FX1 [FX2]]]]. Trailing fields may be left out, and
    // ".." or "....." leave a field unset. The same cell is stored at every row of the list.
    void parseTrackRow(const SourceLine& line, Track& track) const {
        const SourceToken& rowToken = line.tokens[0];
        // Requiring a leading digit turns a misspelled keyword into a clear message instead of a
        // number error.
        if (rowToken.text.empty() || rowToken.text[0] < '0' || rowToken.text[0] > '9')
            fail(rowToken,
                 "expected a row number, a range such as 0-60/4, 'include' or 'end', found '" +
                     rowToken.text + "'");
        const std::vector<int> rows = rowList(rowToken);
        SourceCell cell;
        const SourceToken& noteToken = need(line, 1, "a note (C-4, F#5, OFF or ...)");
        // OFF and === both store 255 as a note-off. "..." leaves the cell's note as it was
        // constructed.
        if (noteToken.text == "OFF" || noteToken.text == "===")
            cell.note = 255;
        else if (noteToken.text != "...")
            cell.note = static_cast<uint8_t>(note(noteToken.text, noteToken.column));
        // ".." leaves the instrument unset; otherwise it must be 01..FF in hex.
        if (line.tokens.size() > 2 && line.tokens[2].text != "..")
            cell.instrument =
                static_cast<uint8_t>(hexByte(line.tokens[2], 1, 255, "the instrument"));
        if (line.tokens.size() > 3 && line.tokens[3].text != "..") {
            cell.volume = static_cast<uint8_t>(hexByte(line.tokens[3], 0, 255, "the volume"));
            cell.hasVolume = true;
        }
        if (line.tokens.size() > 4) effect(line.tokens[4], cell.effect1, cell.param1);
        if (line.tokens.size() > 5) effect(line.tokens[5], cell.effect2, cell.param2);
        // A row line holds at most six tokens.
        noMore(line, 6);
        for (int row : rows) {
            track.rows[row] = cell;
            track.rowLocations[row] = at(rowToken);
        }
    }

    // Five characters: a three-letter mnemonic and two hex digits. For example, "ARP37" gives
    // ARP's command number and parameter 0x37 = 55. "....." leaves command and param untouched.
    // EffectFromMnemonic returning 0 marks an unknown mnemonic.
    void effect(const SourceToken& token, uint8_t& command, uint8_t& param) const {
        if (token.text == ".....") return;
        if (token.text.size() != 5)
            fail(
                token,
                "expected an effect such as ARP37 (mnemonic and two hex digits) or ....., found '" +
                    token.text + "'");
        command = EffectFromMnemonic(token.text.substr(0, 3));
        if (command == 0) fail(token, "unknown effect '" + token.text.substr(0, 3) + "'");
        // A copy of the token, shifted three columns, so a bad parameter is reported at its
        // digits.
        SourceToken digits = token;
        digits.text = token.text.substr(3);
        digits.column += 3;
        param = static_cast<uint8_t>(hexByte(digits, 0, 255, "the effect parameter"));
    }

    // Patterns and order ---------------------------------------------------------------------
    void parsePattern() {
        // The row count starts from the song's default rows as set so far, and rows= overrides it.
        const SourceLine& head = lines_[pos_];
        PatternSource pattern;
        pattern.location = at(head.tokens[0]);
        pattern.rows = song_.defaultRows;
        const SourceToken& name = need(head, 1, "the pattern name");
        pattern.name = name.text;
        for (const PatternSource& other : song_.patterns) {
            if (other.name == pattern.name)
                fail(name, "pattern '" + pattern.name + "' is defined twice");
        }
        for (const Option& o : options(head, 2, {"rows"}))
            pattern.rows = integer(o.value, o.valueColumn, 1, 255, "the row count");
        while (nextInBlock("pattern", pattern.location)) {
            const SourceLine& line = lines_[pos_];
            const SourceToken& channel = line.tokens[0];
            ChannelTrack assigned;
            assigned.location = at(channel);
            // Channels are numbered from 1 in the source and stored from 0. The upper bound is the
            // channel count set so far.
            const int index =
                integer(channel.text, channel.column, 1, song_.channels, "the channel number") - 1;
            // pattern.channels is keyed by the 0-based index, so count() finds a channel assigned
            // twice.
            if (pattern.channels.count(index))
                fail(channel, "channel " + channel.text + " is given twice");
            const SourceToken& track = need(line, 1, "the name of a track");
            const Track* found = findTrack(track.text);
            if (!found)
                fail(track,
                     "unknown track '" + track.text + "' (tracks must be defined before use)");
            assigned.track = track.text;
            for (const Option& o : options(line, 2, {"transpose"}))
                assigned.transpose = integer(o.value, o.valueColumn, -96, 96, "the transposition");
            // Every row the track defines must fit this pattern. The error points at the track
            // line that wrote that row, which may be an include line.
            for (const auto& [row, location] : found->rowLocations) {
                if (row >= pattern.rows)
                    throw SourceError(location, "row " + std::to_string(row) + " of track '" +
                                                    found->name + "' lies beyond the " +
                                                    std::to_string(pattern.rows) +
                                                    " rows of pattern '" + pattern.name + "'");
            }
            // Channels that are not listed have no entry in pattern.channels.
            pattern.channels[index] = assigned;
        }
        song_.patterns.push_back(pattern);
        ++pos_;
    }

    // Tokens are NAME or NAME*COUNT. For example, "intro verse*3" appends intro and then verse
    // three times, each entry carrying the token's location.
    void parseOrder(const SourceLine& line) {
        need(line, 1, "pattern names");
        for (size_t i = 1; i < line.tokens.size(); ++i) {
            const SourceToken& token = line.tokens[i];
            std::string name = token.text;
            int count = 1;
            const size_t star = name.find('*');
            if (star != std::string::npos) {
                // The count must be 1..255. "*3" alone leaves an empty name, which then fails the
                // pattern lookup.
                count = integer(name.substr(star + 1), token.column + static_cast<int>(star) + 1, 1,
                                255, "the repeat count");
                name = name.substr(0, star);
            }
            bool known = false;
            for (const PatternSource& pattern : song_.patterns)
                known = known || pattern.name == name;
            if (!known)
                fail(token,
                     "unknown pattern '" + name + "' (patterns must be defined before the order)");
            for (int k = 0; k < count; ++k) song_.order.push_back({name, at(token)});
        }
        // The cap applies to the total over all order lines. It is checked after the whole line
        // has been appended, so the error points at the last token of the line that went past 255.
        if (song_.order.size() > 255)
            fail(line.tokens.back(), "the order list holds at most 255 entries");
    }

    std::string file_;
    std::vector<SourceLine> lines_;
    // Index into lines_ of the line being read; every location helper depends on it.
    size_t pos_ = 0;
    // Accumulates everything parsed so far. Later checks, such as channel bounds, default rows and
    // name lookups, read it.
    SongSource song_;
};

}  // namespace

// Each call builds a fresh Parser, so no state carries over between calls.
SongSource ParseSong(const std::string& text, const std::string& fileName) {
    return Parser(text, fileName).parse();
}
