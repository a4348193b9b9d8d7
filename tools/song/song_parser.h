#pragma once

#include <string>

#include "tools/song/song_source.h"

// Parses the text of a song source (.vxs). Throws SourceError naming the file, line and column
// and what was expected there.
SongSource ParseSong(const std::string& text, const std::string& fileName);
