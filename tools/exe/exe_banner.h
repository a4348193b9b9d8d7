#pragma once
// The banner an exe made by vxexe writes when it starts: one to three lines of printable ASCII,
// each at most 79 columns, each ended by a line feed.
#include <cstddef>
#include <string>
#include <vector>

constexpr size_t MaxBannerLines = 3;
constexpr size_t MaxBannerColumns = 79;

// The banner text of lines; false with a message in error when they break the rules above.
bool BannerText(const std::vector<std::string>& lines, std::string& banner, std::string& error);

// The lines of a banner file: split at line feeds, a carriage return before one dropped, a last
// line feed optional.
std::vector<std::string> BannerFileLines(const std::string& text);

// The banner when none is given: the song's title in double quotes (when it has one), then the
// song file's name; characters outside printable ASCII become '?', and lines are cut to fit.
std::vector<std::string> DefaultBannerLines(const std::string& title, const std::string& path);
