#pragma once

#include <cstdio>

// Whether the stream is an interactive terminal.
bool IsTerminal(std::FILE* stream);
