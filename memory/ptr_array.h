#pragma once
#include "memory/array.h"

// Array of pointers, grown 32 at a time.
using PtrArray = PlainArray<void*, 32>;
