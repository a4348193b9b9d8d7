#pragma once
// The tracker formats vxconvert reads, one entry each: its name, how to recognise a file of it,
// and its reader. New formats are added to the table in source_formats.cpp.
#include <cstddef>
#include <cstdint>

#include "tools/convert/tracker_module.h"

struct SourceFormat {
    const char* name;
    bool (*probe)(const uint8_t* data, size_t size);
    TrackerModule (*read)(const uint8_t* data, size_t size);
};

// The format of a file, or null when none recognises it.
const SourceFormat* FindSourceFormat(const uint8_t* data, size_t size);
