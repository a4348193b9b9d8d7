/*
 * Walks the rows in play order and strips a tone portamento (letter G or volume-column g) from any
 * note cell where the portamento should not hold the note back. Per channel it keeps three things:
 * whether a note has started, the last instrument named, and the instrument/sample pair now
 * sounding. A portamento survives only once a note has started and the cell names no instrument,
 * or names one that plays the same sample. Every note cell that does not keep its portamento
 * becomes the channel's new sounding note.
 */
#include "tools/convert/it_portamento_start.h"

#include <utility>

#include "tools/convert/scream_effect_mapping.h"

namespace {

// The ten volume-column bytes 193..202 are g0..g9.
constexpr uint8_t kFirstPortamento = 193, kLastPortamento = 202;  // the volume column's g

// The sample a note plays: its instrument, and the instrument's sample for the note.
using Sound = std::pair<uint8_t, uint8_t>;

Sound SoundOf(const TrackerModule& song, uint8_t instrument, uint8_t note) {
    // Instrument 0 or one past the list yields sample 0. The instrument number still takes part in
    // the comparison.
    if (instrument == 0 || instrument > song.instruments.size()) return {instrument, 0};
    return {instrument, song.instruments[instrument - 1].screamKeymap[note - 1]};
}

}  // namespace

void StartPortamentoNotes(const TrackerModule& song, std::vector<TrackerPattern>& patterns,
                          const std::vector<PlayedRow>& played) {
    std::vector<bool> started(song.channels, false);
    std::vector<Sound> sounding(song.channels);
    std::vector<uint8_t> instrument(song.channels, 0);
    for (const PlayedRow& r : played) {
        for (uint32_t c = 0; c < song.channels; ++c) {
            TrackerCell& cell =
                patterns[r.pattern].cells[static_cast<size_t>(r.row) * song.channels + c];
            // The instrument is remembered even from cells without a note, so a later bare note
            // uses it.
            if (cell.instrument) instrument[c] = cell.instrument;
            if (cell.note < 1 || cell.note > kScreamLastNote) continue;
            const bool gVolume = cell.volumePresent && cell.volume >= kFirstPortamento &&
                                 cell.volume <= kLastPortamento;
            const bool portamento = cell.effect == ScreamLetter('G') || gVolume;
            const Sound sound = SoundOf(song, instrument[c], cell.note);
            // Kept portamento: the channel's started flag and sounding sample stay as they were.
            if (portamento && started[c] && (!cell.instrument || sound == sounding[c])) continue;
            started[c] = true;
            sounding[c] = sound;
            // Both the letter and its parameter are cleared.
            if (cell.effect == ScreamLetter('G')) cell.effect = cell.param = 0;
            if (gVolume) cell.volumePresent = false;
        }
    }
}
