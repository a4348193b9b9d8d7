#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/common/module_writer.h"
#include "tools/song/song_source.h"

// Turns a parsed song into the module writer's description: instruments and their samples are
// synthesised, tracks are laid into patterns, names become numbers. Throws SourceError for
// references the parser cannot check alone (instrument numbers, transpositions).
ModuleContent CompileSong(const SongSource& song);

// Parse, compile and build in one step: the VXmu image of a song source text.
std::vector<uint8_t> CompileSongText(const std::string& text, const std::string& fileName);
