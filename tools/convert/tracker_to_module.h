#pragma once
// Maps a tracker song (XM, MOD, S3M or IT, as read) onto a VXmu module description for the writer.
#include "tools/common/module_writer.h"
#include "tools/convert/conversion_options.h"
#include "tools/convert/conversion_report.h"
#include "tools/convert/tracker_module.h"

// Notes what could not be carried over in report, with how much of the song it touches. Throws
// FormatError for a song the format cannot hold at all (more patterns or channels than it allows).
ModuleContent TrackerToModule(const TrackerModule& song, ConversionReport& report,
                              const ConversionOptions& options = ConversionOptions());
