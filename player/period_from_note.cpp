#include <algorithm>
#include <cstddef>

#include "player/finetune_period.h"
#include "player/module_format.h"
#include "player/module_player.h"
#include "player/pitch_constants.h"
#include "player/pitch_mode.h"
#include "player/pitch_tables.h"
#include "player/sample_info.h"

uint16_t ModulePlayer::PeriodFromNote(uint8_t note, uint16_t instrument) {
    // Tuning and relative note come from the sample that the note map names; the pitch from note.
    uint32_t tuning = 0;
    int8_t relativeNote = 0;
    Instrument* record = InstrumentByNumber(instrument);
    if (record != nullptr) {
        // The map entry of note n is byte 64 + n of the record; notes past the note map read on
        // into the sample map, as the record's layout puts it there.
        uint8_t mapped = reinterpret_cast<const uint8_t*>(record)[offsetof(Instrument, noteMap) + note];
        if (SampleInfo* info = SampleInfoForNote(instrument, mapped)) {
            tuning = info->tuning;
            relativeNote = info->relativeNote;
        }
    }
    uint8_t n = static_cast<uint8_t>(note + relativeNote);

    switch (PitchModeOf(songFlags)) {
    case PitchMode::Linear:
        return static_cast<uint16_t>(LinearLowestPeriod + LinearPeriodsPerSemitone -
                                     (n - 1u) * LinearPeriodsPerSemitone - (tuning >> 1));
    case PitchMode::AmigaFinetune:
        return FinetunePeriod(n, (tuning >> 4) & 0x0F);
    case PitchMode::Amiga:
    default: {
        uint32_t entry = PeriodTable[n == 0 ? 0 : std::min(n - 1u, PeriodTableSize - 1)];
        if (tuning == AmigaBaseRate || tuning == 0) return static_cast<uint16_t>(entry);
        return static_cast<uint16_t>(entry * AmigaBaseRate / tuning);
    }
    }
}
