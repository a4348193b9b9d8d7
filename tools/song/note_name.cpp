/*
 * Converts between three-character tracker note names, note numbers and frequencies. Note n has
 * octave (n - 1) / 12 and semitone (n - 1) % 12 above C.
 */
#include "tools/song/note_name.h"

#include "tools/song/synth_math.h"

namespace {

const char* const SemitoneNames[12] = {"C-", "C#", "D-", "D#", "E-", "F-",
                                       "F#", "G-", "G#", "A-", "A#", "B-"};
// Indexed by letter - 'A', this gives each natural note's semitone above C in the same octave.
constexpr int NaturalSemitone[7] = {9, 11, 0, 2, 4, 5, 7};  // A..G

}  // namespace

int ParseNoteName(const std::string& text) {
    if (text.size() != 3 || text[0] < 'A' || text[0] > 'G' || (text[1] != '-' && text[1] != '#') ||
        text[2] < '0' || text[2] > '9')
        return 0;
    int semitone = NaturalSemitone[text[0] - 'A'];
    if (text[1] == '#') {
        if (text[0] == 'E' || text[0] == 'B') return 0;  // E# and B# are not tracker names
        semitone += 1;
    }
    // Example: "F#5" gives 5 · 12 + 6 + 1 = 67. "B-9" gives 108 + 11 + 1 = 120, which is above
    // LastNote, so it is rejected with 0.
    const int note = (text[2] - '0') * 12 + semitone + 1;
    return note <= LastNote ? note : 0;
}

std::string NoteName(int note) {
    if (note < FirstNote || note > LastNote) return "???";
    return std::string(SemitoneNames[(note - 1) % 12]) + static_cast<char>('0' + (note - 1) / 12);
}

double NoteFrequency(int note) {
    // Twelve notes up doubles the frequency, so note 70 gives 880 Hz.
    return 440.0 * SynthExp2(static_cast<double>(note - 58) / 12.0);
}
