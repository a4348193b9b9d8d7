#pragma once
// The reference players tick every floor(110250 / tempo) frames at 44.1 kHz, a period our
// whole-Hz tick rate can only bracket. Row by row the converted song switches between the two
// bracketing tempos (SetTempo in a free effect column) so that each row starts as near as it can
// to where the references start it. A choice belongs to a pattern row and holds on every visit of
// it, so rows the song plays more than once are chosen with all their visits in view.
#include <cstdint>
#include <vector>

#include "tools/common/module_writer.h"
#include "tools/convert/conversion_report.h"
#include "tools/convert/song_walk.h"
#include "tools/convert/tracker_module.h"

struct TempoDither {
    uint32_t commandsAdded = 0;      // SetTempo commands written into free columns
    uint32_t rowsWithoutColumn = 0;  // rows that needed a change but had no free column
    uint32_t worstErrorFrames = 0;   // largest distance of a row start from the references'
};

// Rewrites the tempo commands of out (whose patterns are the song's, in the same order) and adds
// the changes the rows need; initialTempo is the tempo out starts at. Reports the added changes,
// the rows that could not take one, and the worst row-start error.
TempoDither DitherTempo(const TrackerModule& song, const std::vector<PlayedRow>& played,
                        ModuleContent& out, ConversionReport& report);
