#pragma once
// The ScreamTracker family remembers an effect's last non-zero parameter in memories that several
// effects share (ScreamTracker 3: one memory for D E F G H I J K L O Q R S U; IT: D K L share one,
// E F and, without compatible Gxx, G another), where our player remembers per command. The
// resolution walks the song in play order and writes the remembered value into every cell whose
// parameter 0 would take it, so the converted song needs no shared memory.
#include <vector>

#include "tools/convert/conversion_report.h"
#include "tools/convert/scream_effect_mapping.h"
#include "tools/convert/song_walk.h"
#include "tools/convert/tracker_module.h"

// Which memory a letter's parameter 0 reads (0: none, the parameter is used as written).
uint8_t ScreamMemoryGroup(const ScreamDialect& dialect, uint8_t effect);

// The song's patterns with explicit parameters. A row played more than once with different
// remembered values keeps the first play's and gets a report line.
std::vector<TrackerPattern> ResolveScreamMemory(const TrackerModule& song,
                                                const std::vector<PlayedRow>& played,
                                                ConversionReport& report);
