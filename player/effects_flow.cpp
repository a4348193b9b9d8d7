// Song flow commands: position jump, pattern break, pattern loop, pattern delay, speed and tempo.
// They write the song position fields that the row processing applies after the last channel,
// so the last such write in a row wins; only a loop end gives way to a jump or break anywhere in
// its row.
#include "player/effect_handlers.h"
#include "player/module_format.h"
#include "player/module_player.h"
#include "player/parameter_nibbles.h"

// Command 20: the next row is row 0 of order position value (0 when there is no such position).
void PositionJump(ModulePlayer& player, uint16_t value) {
    player.nextRow = 0;
    player.orderPos = static_cast<uint8_t>(value < player.orderCount ? value : 0);
    player.nextRowPtr = player.AdvanceOrder();
    player.jumpThisRow |= RowJumped;
}

// Command 21: the next row is row x * 10 + y of the next order position, or of the position a
// jump in the same row chose.
void PatternBreak(ModulePlayer& player, uint16_t value) {
    uint8_t row = static_cast<uint8_t>(HighNibble(value) * 10 + LowNibble(value));
    player.jumpThisRow |= RowBroke;
    if ((player.jumpThisRow & RowJumped) == 0) {
        const uint32_t next = player.currentOrder + 1u;
        player.orderPos = static_cast<uint8_t>(next < player.orderCount ? next : 0);
    }
    PatternCell* start = player.AdvanceOrder();
    if (start == nullptr) {
        player.nextRow = row;
        player.nextRowPtr = start;
        return;
    }
    // A row past the end of the pattern reached starts it from its first row: the cells there
    // belong to other patterns or lie beyond the pattern data.
    const uint32_t pattern = player.orderList[player.orderPos] & 0xFF;
    if (row >= player.patternRows[pattern]) row = 0;
    player.nextRow = row;
    player.nextRowPtr = start + static_cast<uint32_t>(row) * player.channelCount;
}

namespace {

// Whether a loop start mark lies in the pattern being played, the only pattern whose rows the
// song can go back to.
bool LoopStartInCurrentPattern(const ModulePlayer& player, const PatternCell* loopStart) {
    const PatternCell* first = player.patternStarts[player.currentPattern];
    const PatternCell* end =
        first + player.patternRows[player.currentPattern] * player.channelCount;
    return loopStart >= first && loopStart < end;
}

}  // namespace

// Command 22: 0 marks the loop start on this channel; value n sends the song back to the mark
// n times, so the rows from the mark to here play n + 1 times.
void PatternLoop(ModulePlayer& player, uint16_t value) {
    ChannelState& channel = *player.currentChannel;
    if (value == 0) {
        channel.loopRowStart = player.rowStart;
        channel.loopRow = player.currentRow;
        channel.loopDone = 0;
        return;
    }
    if (channel.loopRowStart == nullptr) return;
    // A mark left behind in another pattern is no loop start for this one.
    if (!LoopStartInCurrentPattern(player, channel.loopRowStart)) return;
    // A row played again by command 23 counts its end mark once, on its first pass; the later
    // passes repeat that pass's decision, so the jump it chose applies after the last pass.
    if (player.rowRepeat == 0) {
        if (channel.loopCount != 0) {
            --channel.loopCount;
        } else {
            channel.loopCount = static_cast<uint8_t>(value);
        }
    }
    if (channel.loopCount != 0 && channel.loopDone == 0) {
        // Back within the order being played, unless a jump or break in the row has chosen where
        // the song goes on: those win over a loop end wherever they stand in the row.
        if (player.jumpThisRow == 0)
            player.ContinueInCurrentOrder(const_cast<PatternCell*>(channel.loopRowStart),
                                          channel.loopRow);
    } else {
        channel.loopDone = 1;
    }
}

// Command 23: the row plays value + 1 times; the count is the player's, shared by every channel
// whose cell holds the command. A value of 0 plays the row once.
void PatternDelay(ModulePlayer& player, uint16_t value) {
    if (player.rowRepeat == 0) {
        if (value == 0) return;
        player.rowRepeatRequest = RowRepeatStart;
        player.rowRepeatCount = static_cast<uint8_t>(value);
        return;
    }
    --player.rowRepeatCount;
    if (player.rowRepeatCount == 0) player.rowRepeatRequest = RowRepeatStop;
}

// Command 36: 0 keeps the speed.
void SetSpeed(ModulePlayer& player, uint16_t value) {
    if (value != 0) player.speed = static_cast<uint8_t>(value);
}

// Command 37: the tick rate follows the tempo at once (tempo * 2 / 5 Hz).
void SetTempo(ModulePlayer& player, uint16_t value) {
    player.ChangeTempo(value);
}
