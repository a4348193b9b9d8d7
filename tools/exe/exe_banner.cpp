/*
 * Builds and checks the banner text an exe prints at start. BannerFileLines splits a banner file
 * into lines, DefaultBannerLines makes lines from a song title and path, and BannerText validates
 * the lines and joins them.
 */
#include "tools/exe/exe_banner.h"

namespace {

bool Printable(char c) {
    return c >= 0x20 && c <= 0x7e;
}

// Makes a line that BannerText accepts: each non-printable char becomes '?', then the line is cut
// to MaxBannerColumns.
std::string FittingLine(std::string line) {
    for (char& c : line)
        if (!Printable(c)) c = '?';
    if (line.size() > MaxBannerColumns) line.resize(MaxBannerColumns);
    return line;
}

}  // namespace

bool BannerText(const std::vector<std::string>& lines, std::string& banner, std::string& error) {
    // A bad count leaves banner untouched, but a later failing line leaves banner holding the
    // lines joined before it.
    if (lines.empty() || lines.size() > MaxBannerLines) {
        error = "the banner takes 1 to " + std::to_string(MaxBannerLines) + " lines, not " +
                std::to_string(lines.size());
        return false;
    }
    banner.clear();
    for (size_t i = 0; i < lines.size(); i++) {
        const std::string& line = lines[i];
        const std::string which = "banner line " + std::to_string(i + 1);
        if (line.size() > MaxBannerColumns) {
            error = which + " is " + std::to_string(line.size()) + " columns long; at most " +
                    std::to_string(MaxBannerColumns) + " fit";
            return false;
        }
        for (char c : line)
            if (!Printable(c)) {
                error = which + " holds a character that is not printable ASCII";
                return false;
            }
        // Every line, the last included, ends with a line feed, so {"a", "b"} gives "a\nb\n".
        banner += line + "\n";
    }
    return true;
}

std::vector<std::string> BannerFileLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        // A carriage return is dropped only before a line feed, so a lone one at the very end
        // stays, and BannerText then rejects it.
        if (end < text.size() && !line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        // The loop stops once start reaches the end, so a final line feed adds no empty line,
        // while "a\n\nb" still gives an empty middle line.
        start = end + 1;
    }
    return lines;
}

std::vector<std::string> DefaultBannerLines(const std::string& title, const std::string& path) {
    std::vector<std::string> lines;
    if (!title.empty()) lines.push_back(FittingLine("\"" + title + "\""));
    // Keeps only the name after the last slash or backslash, so "songs/x.xm" gives "x.xm".
    const size_t slash = path.find_last_of("/\\");
    lines.push_back(FittingLine(slash == std::string::npos ? path : path.substr(slash + 1)));
    return lines;
}
