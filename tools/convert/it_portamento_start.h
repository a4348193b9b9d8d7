#pragma once
// A tone portamento starts its note in IT (and in both reference players) when the channel has no
// note yet, or when the cell's instrument plays another sample than the one sounding; our player
// would only set the portamento's target. Such cells, in play order, lose the portamento (G or
// the volume column's g).
#include <vector>

#include "tools/convert/song_walk.h"
#include "tools/convert/tracker_module.h"

void StartPortamentoNotes(const TrackerModule& song, std::vector<TrackerPattern>& patterns,
                          const std::vector<PlayedRow>& played);
