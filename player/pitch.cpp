#include "player/pitch.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "audio/sound_system.h"
#include "audio/voice.h"
#include "player/module_format.h"
#include "player/module_player.h"
#include "player/pitch_tables.h"
#include "player/sample_info.h"

uint16_t ModulePlayer::PeriodFromNote(ModulePlayer& player, uint8_t note, uint16_t instrument) {
    // Tuning and relative note come from the sample that the note map names; the pitch from note.
    uint32_t tuning = 0;
    int8_t relativeNote = 0;
    Instrument* record = InstrumentByNumber(player, instrument);
    if (record != nullptr) {
        // The map entry of note n is byte 64 + n of the record; notes past the note map read on
        // into the sample map, as the record's layout puts it there.
        uint8_t mapped =
            reinterpret_cast<const uint8_t*>(record)[offsetof(Instrument, noteMap) + note];
        if (SampleInfo* info = SampleInfoForNote(player, instrument, mapped)) {
            tuning = info->tuning;
            relativeNote = info->relativeNote;
        }
    }
    uint8_t n = static_cast<uint8_t>(note + relativeNote);

    switch (PitchModeOf(player.songFlags)) {
        case PitchMode::Linear:
            return static_cast<uint16_t>(LinearLowestPeriod + LinearPeriodsPerSemitone -
                                         (n - 1u) * LinearPeriodsPerSemitone - (tuning >> 1));
        case PitchMode::AmigaFinetune:
            return FinetunePeriod(n, (tuning >> 4) & 0x0F);
        case PitchMode::Amiga:
        default: {
            uint32_t entry = PeriodTable()[n == 0 ? 0 : std::min(n - 1u, PeriodTableSize - 1)];
            if (tuning == AmigaBaseRate || tuning == 0) return static_cast<uint16_t>(entry);
            return static_cast<uint16_t>(entry * AmigaBaseRate / tuning);
        }
    }
}

namespace {

uint32_t Bounded(uint32_t index) {
    return index < FinetunePeriodTableSize ? index : FinetunePeriodTableSize - 1;
}

}  // namespace

uint16_t FinetunePeriod(uint8_t n, uint32_t finetune) {
    uint32_t semitone = n == 0 ? 0 : (n - 1u) % 12;
    uint32_t octave = n == 0 ? 0 : (n - 1u) / 12;
    uint32_t i = finetune + 8 * semitone;
    // Between two entries, in 32 bits: finetune is at most 15 and the entries 16-bit.
    const int32_t from = FinetunePeriodTable[Bounded(i)];
    const int32_t to = FinetunePeriodTable[Bounded(i + 1)];
    const int32_t period = from + static_cast<int32_t>(finetune) * (to - from) / 15;
    return static_cast<uint16_t>(octave < 32 ? period >> octave : 0);
}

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
            // The inverse of PeriodFromNote's LinearLowestPeriod + 64 - (n - 1) * 64: hence the
            // shift by 6 (64 period units per semitone) and the 2. Adding just under half a
            // semitone first gives the nearest note to a period between two, an exact tie going
            // to the lower note.
            return static_cast<uint8_t>(
                ((LinearLowestPeriod - (tuning >> 1) - period + LinearPeriodsPerSemitone / 2 - 1) >>
                 6) +
                2 - relativeNote);
        case PitchMode::AmigaFinetune:
            if (period == 0) return 0;
            return static_cast<uint8_t>(NearestFinetuneNote(period, (tuning >> 4) & 0x0F) -
                                        relativeNote);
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

uint8_t NearestNote(uint16_t period) {
    const PeriodTableArray& periods = PeriodTable();
    uint32_t i = 0;
    while (i < PeriodTableSize && periods[i] >= period) ++i;
    if (i == PeriodTableSize || i == 0) return 0;
    // Note i has the period at or above, note i + 1 the one below.
    uint32_t above = periods[i - 1] - period;
    uint32_t below = period - periods[i];
    return static_cast<uint8_t>(above < below ? i : i + 1);
}

uint32_t ModulePlayer::FrequencyFromPeriod(uint16_t period) const {
    if (PitchModeOf(songFlags) != PitchMode::Linear) return period == 0 ? 0 : AmigaClock / period;

    uint32_t bounded = period > LinearLowestPeriod ? LinearLowestPeriod : period;
    uint32_t c = LinearLowestPeriod - bounded;
    uint32_t octave = c / LinearPeriodsPerOctave;
    uint32_t step = c % LinearPeriodsPerOctave;
    uint32_t d = LinearFrequencyTable()[step] * 4u;
    return octave < 8 ? d >> (7 - octave) : d << (octave - 7);
}

void ModulePlayer::SlidePeriodDown(uint16_t amount) {
    int32_t lowest = (songFlags & AmigaLimits) ? AmigaLimitsLowest : WideLimitsLowest;
    int32_t period = static_cast<int32_t>(currentChannel->period) - amount;
    if (period < lowest) period = lowest;
    currentChannel->period = static_cast<uint16_t>(period);
    SetChannelFrequency(currentChannel->period);
}

void ModulePlayer::SlidePeriodUp(uint16_t amount) {
    int32_t highest = (songFlags & AmigaLimits) ? AmigaLimitsHighest : WideLimitsHighest;
    int32_t period = static_cast<int32_t>(currentChannel->period) + amount;
    if (period > highest) period = highest;
    currentChannel->period = static_cast<uint16_t>(period);
    SetChannelFrequency(currentChannel->period);
}

void ModulePlayer::SetChannelFrequency(ModulePlayer& player, uint16_t period) {
    ChannelState* channel = player.currentChannel;
    channel->frequency = player.FrequencyFromPeriod(period);
    if (channel->voice != nullptr)
        channel->voice->owner->setVoiceFrequency(channel->voice, channel->frequency);
}
