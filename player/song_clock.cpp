#include "audio/sound_system.h"
#include "memory/mem_fill.h"
#include "player/channel_output.h"
#include "player/module_format.h"
#include "player/module_player.h"
#include "player/sample_info.h"
#include "player/tick_rate.h"

bool ModulePlayer::PlayerTick(void* /*key*/, void* user, uint32_t /*tickIndex*/) {
    ModulePlayer& player = *static_cast<ModulePlayer*>(user);
    // The counter is compared before it wraps, so a speed of 255 still gives a row tick.
    uint32_t tick = player.tick + 1u;
    player.tick = static_cast<uint8_t>(tick);
    if (tick < player.speed) {
        player.ApplyTickEffects();
    } else {
        if (player.restartPending == 1) {
            player.ResetSong();
            player.ChangeTempo(player.initialTempo);
            player.restartPending = 0;
        }
        ++player.rowTickCount;
        player.currentOrder = player.orderPos;
        player.currentRow = player.nextRow;
        player.tick = 0;
        player.nextRow = static_cast<uint8_t>(player.nextRow + 1);
        player.currentPattern = static_cast<uint8_t>(player.orderList[player.orderPos]);
        player.ProcessRow();
        // The row count of the pattern that plays next decides: the one just played, or the one
        // a jump or break moved to (which has the row a break named, or the break chose row 0).
        const uint32_t nextPattern = player.orderList[player.orderPos] & 0xFF;
        if (player.nextRow >= player.patternRows[nextPattern]) {
            player.orderPos = static_cast<uint8_t>(player.orderPos + 1);
            player.nextRow = 0;
            player.cellPtr = player.AdvanceOrder();
        }
    }
    player.UpdateEnvelopes();
    return true;
}

void ModulePlayer::ResetSong() {
    for (uint32_t i = 0; i < channelCount; ++i) StopChannelVoice(channels[i]);
    MemFill(channels, 0, channelCount * sizeof(ChannelState));
    for (uint32_t i = 0; i < sampleCount; ++i) sampleInfos[i].tuning = sampleInfos[i].initialTuning;
    for (uint32_t i = 0; i < channelCount; ++i) channels[i].panning = StoredPan(channelDefaults[i]);
    globalVolume = initialGlobalVolume;
    speed = initialSpeed;
    tick = initialSpeed;
    tempo = initialTempo;
    currentRow = 0;
    currentPattern = 0;
    currentOrder = 0;
    orderPos = 0;
    nextRow = 0;
    cellPtr = PatternStartOfOrder(0);
    jumpThisRow = 0;
    rowRepeat = 0;
    rowRepeatRequest = 0;
    rowRepeatCount = 0;
}

PatternCell* ModulePlayer::AdvanceOrder() {
    bool ended = false;
    for (;;) {
        if (orderPos >= orderCount) {
            ended = true;
            break;
        }
        uint32_t entry = orderList[orderPos];
        if (entry == OrderSkip) {
            orderPos = static_cast<uint8_t>(orderPos + 1);
        } else if (entry == OrderEnd) {
            orderPos = static_cast<uint8_t>(orderPos + 1);
            if (!(songFlags & EndMarkerSkipped)) {
                ended = true;
                break;
            }
        } else {
            break;
        }
    }
    if (ended) {
        restartPending = 1;
        orderPos = 0;
    }
    if (PatternCell* start = PatternStartOfOrder(orderPos)) return start;
    // An entry that names no pattern ends the song as well.
    orderPos = 0;
    restartPending = 1;
    return PatternStartOfOrder(0);
}

void ModulePlayer::ChangeTempo(uint16_t newTempo) {
    tempo = newTempo;
    soundSystem->setRateCallbackRate(&tickTimer, TickRate(newTempo));
}

void ModulePlayer::ContinueInCurrentOrder(PatternCell* rowPtr, uint8_t row) {
    orderPos = currentOrder;
    restartPending = 0;
    nextRow = row;
    nextRowPtr = rowPtr;
}
