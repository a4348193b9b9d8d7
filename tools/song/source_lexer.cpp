/*
 * Turns song text into numbered lines of tokens, one newline-separated line at a time, recording
 * each token's 1-based column and each line's end column so that errors can point at a position.
 */
#include "tools/song/source_lexer.h"

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

}  // namespace

std::vector<SourceLine> SplitSourceLines(const std::string& text, const std::string& fileName) {
    std::vector<SourceLine> lines;
    size_t start = 0;
    int number = 1;
    // The <= lets an empty text, or the empty rest after a final newline, be visited as a line;
    // the break below ends the loop after the last line.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        SourceLine parsed;
        parsed.number = number;
        size_t i = 0;
        while (i < line.size()) {
            if (IsSpace(line[i])) {
                ++i;
                continue;
            }
            if (line[i] == ';') break;
            SourceToken token;
            token.column = static_cast<int>(i) + 1;
            if (line[i] == '"') {
                // A quote closes at the next '"' on the same line, with no escape, so quoted text
                // cannot contain '"'.
                const size_t close = line.find('"', i + 1);
                if (close == std::string::npos)
                    throw SourceError({fileName, number, token.column}, "unterminated quoted text");
                token.text = line.substr(i + 1, close - i - 1);
                token.quoted = true;
                i = close + 1;
            } else {
                const size_t from = i;
                while (i < line.size() && !IsSpace(line[i]) && line[i] != ';') ++i;
                token.text = line.substr(from, i - from);
            }
            parsed.tokens.push_back(token);
        }
        size_t last = line.size();
        while (last > 0 && IsSpace(line[last - 1])) --last;
        // Trailing spaces, tabs and '\r' don't count, so "ab  \r" gives endColumn 3.
        parsed.endColumn = static_cast<int>(last) + 1;
        if (!parsed.tokens.empty()) lines.push_back(parsed);
        if (end == text.size()) break;
        start = end + 1;
        ++number;
    }
    return lines;
}
