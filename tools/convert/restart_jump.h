#pragma once
// A song that runs off the end of its order list loops to its restart position in the source
// trackers; our player would start again from the first order. A position jump on the last row
// played sends it to the restart position instead.
#include <vector>

#include "tools/common/module_writer.h"
#include "tools/convert/conversion_report.h"
#include "tools/convert/song_walk.h"
#include "tools/convert/tracker_module.h"

// Adds the jump to out (whose patterns and orders are the song's) where the song needs one; the
// last row's pattern is copied first when other orders play it too; --report says where it
// cannot be added.
void JumpToRestartPosition(const TrackerModule& song, const std::vector<PlayedRow>& played,
                           ModuleContent& out, ConversionReport& report);
