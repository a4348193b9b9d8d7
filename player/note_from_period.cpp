#include "player/interpolate.h"
#include "player/module_player.h"
#include "player/nearest_note.h"
#include "player/pitch_constants.h"
#include "player/pitch_mode.h"
#include "player/pitch_tables.h"
#include "player/sample_info.h"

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
    case PitchMode::AmigaFinetune: {
        int32_t finetune = static_cast<int32_t>((tuning >> 4) & 0x0F);
        for (int32_t octave = 0; octave < 12; ++octave) {
            for (int32_t j = 0; j + 1 < static_cast<int32_t>(FinetunePeriodTableSize); ++j) {
                int32_t candidate =
                    Interpolate(15, FinetunePeriodTable[j + 1], finetune, 0, FinetunePeriodTable[j]) >>
                    octave;
                if (candidate != period) continue;
                // Floor division: j - finetune may be negative.
                int32_t difference = j - finetune;
                int32_t semitone = difference >= 0 ? difference / 8 : -((-difference + 7) / 8);
                return static_cast<uint8_t>(12 * octave + semitone + 1 - static_cast<int32_t>(relativeNote));
            }
        }
        return 0;
    }
    case PitchMode::Amiga:
    default: {
        uint32_t c = static_cast<uint32_t>(period) * tuning / AmigaBaseRate;
        if (c == 0 || (c & 0xFFFF) == 0) return 0;
        return NearestNote(static_cast<uint16_t>(c));
    }
    }
}
