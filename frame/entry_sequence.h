#pragma once

// Memory up, static objects, console window, subsystems up, mainSequence, then everything down
// in reverse. Returns instead of ending the process so tests can drive it.
void RunProgramFrame(void (*mainSequence)());
// The process entry: the frame around MainSequence, then the process ends with exit code 0.
[[noreturn]] void ProcessEntry();
