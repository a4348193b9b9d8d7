#pragma once
// A private operating-system heap without serialisation of its own; the caller serialises.
#include <cstdint>

// Returns the heap handle, or null.
void* OsHeapCreate();
bool OsHeapDestroy(void* heap);
void* OsHeapAlloc(void* heap, uint32_t bytes);
bool OsHeapFree(void* heap, void* raw);
// Resizes raw; with inPlaceOnly the block never moves and null means it could not be resized there.
void* OsHeapReAlloc(void* heap, void* raw, uint32_t bytes, bool inPlaceOnly);
bool OsHeapValidate(void* heap);
bool OsHeapCompact(void* heap);
// Calls visitor for each busy or free block until it returns false.
void OsHeapWalk(void* heap, bool (*visitor)(void* data, uint32_t size, bool busy, void* user),
                void* user);
// Low 32 bits of the total and available virtual memory.
void OsMemoryStatus(uint32_t& total, uint32_t& available);
