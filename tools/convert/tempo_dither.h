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

// Rewrites the tempo commands of out (whose patterns are the song's, in the same order) and adds
// the changes the rows need, starting from out's initial tempo. Reports the added changes with
// the worst row-start error, and the rows that needed a change but had no free column.
void DitherTempo(const TrackerModule& song, const std::vector<PlayedRow>& played,
                 ModuleContent& out, ConversionReport& report);
