#include "player/module_format.h"
#include "player/module_player.h"
#include "player/sample_info.h"

// The look-ups bound every index by the loaded tables, so that no cell, order position or note
// can reach outside them.

Instrument* ModulePlayer::InstrumentByNumber(uint16_t number) const
{
    if (number == 0 || number > instrumentCount || instruments == nullptr)
        return nullptr;
    return &instruments[number - 1];
}

PatternCell* ModulePlayer::PatternStartOfOrder(uint32_t position) const
{
    if (position >= orderCount || orderList == nullptr)
        return nullptr;
    const uint32_t entry = orderList[position];
    return entry < patternCount && entry < OrderSkip ? patternStarts[entry] : nullptr;
}

// The sample map covers notes 1 to 120; the loader has checked that every entry names a sample.
SampleInfo* ModulePlayer::SampleInfoForNote(uint16_t instrument, uint8_t note) const
{
    const Instrument* record = InstrumentByNumber(instrument);
    if (record == nullptr || note < 1 || note > InstrumentMapNotes)
        return nullptr;
    return &sampleInfos[record->sampleMap[note - 1]];
}
