#pragma once

#include <cstdint>
#include <string>

// Tracker note names: a letter C..B, '-' or '#', an octave digit. Note 1 is C-0, note 49 is C-4
// (the note that plays a sample of tuning 0 at 8363 Hz), note 119 is A#9.

constexpr int FirstNote = 1;
constexpr int LastNote = 119;

// The note number of a name such as "C-4" or "F#5", or 0 when the text is not a note name.
int ParseNoteName(const std::string& text);
std::string NoteName(int note);
// Equal-tempered frequency of a note with A-4 (note 58) at 440 Hz.
double NoteFrequency(int note);
