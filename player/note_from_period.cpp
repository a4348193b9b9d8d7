#include <cstdint>
#include <cstdlib>

#include "player/finetune_period.h"
#include "player/module_player.h"
#include "player/nearest_note.h"
#include "player/pitch_constants.h"
#include "player/pitch_mode.h"
#include "player/sample_info.h"

namespace {

constexpr uint32_t FinetuneOctaves = 12;

// The note (before the relative note) whose period at the finetune step, as PeriodFromNote
// computes it, lies nearest to period; ties go to the higher note. An exact period gives its own
// note, and a period between two notes (reached by a slide) the note it sounds closest to.
uint32_t NearestFinetuneNote(uint16_t period, uint32_t finetune) {
    uint32_t best = 1;
    int32_t bestDistance = INT32_MAX;
    for (uint32_t n = 1; n <= FinetuneOctaves * 12; ++n) {
        int32_t candidate = FinetunePeriod(static_cast<uint8_t>(n), finetune);
        int32_t distance = std::abs(candidate - period);
        if (distance <= bestDistance) {
            best = n;
            bestDistance = distance;
        }
    }
    return best;
}

}  // namespace

// The inverse of PeriodFromNote in each mode: the note that, with the relative note of the
// channel's sample added, gives the period.
uint8_t ModulePlayer::NoteFromPeriod(uint16_t period) {
    // The sample the channel plays gives the tuning and relative note.
    uint32_t tuning = 0;
    uint32_t relativeNote = 0;
    if (currentChannel != nullptr) {
        SampleInfo* info = SampleInfoForNote(currentChannel->instrument,
                                             static_cast<uint8_t>(currentChannel->note));
        if (info != nullptr) {
            tuning = info->tuning;
            relativeNote = static_cast<uint32_t>(static_cast<int32_t>(info->relativeNote));
        }
    }

    switch (PitchModeOf(songFlags)) {
    case PitchMode::Linear:
        return static_cast<uint8_t>(((LinearLowestPeriod - (tuning >> 1) - period) >> 6) + 2 -
                                    relativeNote);
    case PitchMode::AmigaFinetune:
        if (period == 0) return 0;
        return static_cast<uint8_t>(NearestFinetuneNote(period, (tuning >> 4) & 0x0F) - relativeNote);
    case PitchMode::Amiga:
    default: {
        // PeriodFromNote treats tuning 0 as the untransposed rate.
        if (tuning == 0) tuning = AmigaBaseRate;
        uint32_t c = static_cast<uint32_t>(period) * tuning / AmigaBaseRate;
        if (c == 0 || (c & 0xFFFF) == 0) return 0;
        uint8_t note = NearestNote(static_cast<uint16_t>(c));
        return note == 0 ? 0 : static_cast<uint8_t>(note - relativeNote);
    }
    }
}
