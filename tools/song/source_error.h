#pragma once

#include <stdexcept>
#include <string>

// A position in a source text: file name, 1-based line and column.
struct SourceLocation {
    std::string file;
    int line = 0;
    int column = 0;
};

// An error in a song source, reported as "file:line:column: message".
class SourceError : public std::runtime_error {
public:
    SourceError(const SourceLocation& location, const std::string& message);
    const SourceLocation& location() const { return location_; }

private:
    SourceLocation location_;
};
