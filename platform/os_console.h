#pragma once
// Text console output.
#include <cstdint>

using OsConsoleHandle = void*;

// Creates a console screen buffer of the program's own and makes it active; where that is not
// possible or the output is redirected, the handle writes to the standard output.
OsConsoleHandle OsConsoleOpen();
// Writes length bytes as they are.
void OsConsoleWrite(OsConsoleHandle console, const char* text, uint32_t length);
// The window of the process's console, or null where there is none.
void* OsConsoleWindow();
