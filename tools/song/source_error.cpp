/*
 * Builds SourceError's message by prefixing "file:line:column: " to the given text, and keeps the
 * location for callers to read back.
 */
#include "tools/song/source_error.h"

namespace {

std::string Format(const SourceLocation& location, const std::string& message) {
    return location.file + ":" + std::to_string(location.line) + ":" +
           std::to_string(location.column) + ": " + message;
}

}  // namespace

SourceError::SourceError(const SourceLocation& location, const std::string& message)
    : std::runtime_error(Format(location, message)), location_(location) {}
