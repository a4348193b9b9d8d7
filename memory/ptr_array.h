#pragma once
#include "memory/array.h"

// Array of pointers, grown 32 at a time.
class PtrArray : public PlainArray<void*, 32> {};
