#pragma once

#include <string>
#include <vector>

#include "tools/song/source_error.h"

// Splits a song source into lines of whitespace-separated tokens. A ';' outside quotes starts a
// comment; "quoted text" is one token. Lines without tokens are left out.

struct SourceToken {
    std::string text;
    int column = 0;  // 1-based
    bool quoted = false;
};

struct SourceLine {
    int number = 0;     // 1-based
    int endColumn = 0;  // the column just after the last character of the line
    std::vector<SourceToken> tokens;
};

// Throws SourceError for an unterminated quote.
std::vector<SourceLine> SplitSourceLines(const std::string& text, const std::string& fileName);
