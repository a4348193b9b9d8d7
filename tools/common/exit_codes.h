#pragma once

// Exit codes every tool shares.
constexpr int ExitSuccess = 0;
constexpr int ExitFailure = 1;  // an input was rejected or a file could not be read or written
constexpr int ExitUsage = 2;    // the command line is wrong; the usage line follows the message
