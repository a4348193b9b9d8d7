// Panning commands and the panning-slide tick step: set, table positions and slides. All of them
// act also on an instrument without panning envelope.
#include <algorithm>

#include "player/effect_handlers.h"
#include "player/module_format.h"
#include "player/module_player.h"
#include "player/parameter_nibbles.h"

namespace {

constexpr int32_t FullLeft = -127;
constexpr int32_t FullRight = 127;
constexpr uint32_t PanningTableSize = 16;

// Panning of each parameter 0..15 of command 29: full left to full right in steps of 17.
constexpr int8_t PanningPositionTable[PanningTableSize] = {
    -127, -110, -93, -76, -59, -42, -25, -8, 9, 26, 43, 60, 77, 94, 111, 127,
};

// Panning of each parameter 0..15 of command 30: the same values read as a signed nibble, so 0..7
// run from just right of centre to the right and 8..15 from the left.
constexpr int8_t PanningSignedTable[PanningTableSize] = {
    9, 26, 43, 60, 77, 94, 111, 127, -127, -110, -93, -76, -59, -42, -25, -8,
};

void SetPanningAlways(ModulePlayer& player, int32_t pan) {
    player.SetChannelPanning(static_cast<int8_t>(std::max(pan, FullLeft)), 1);
}

// Parameters above 15 are held to the tables' last entry.
uint32_t PanningTableIndex(uint16_t value) {
    return std::min<uint32_t>(value, PanningTableSize - 1);
}

}  // namespace

// Command 28: 0x40 is the centre and 0x00 and 0x7F the sides, mirrored above 0x7F; with
// CentredPanningCommand the panning is value - 128 (0x80 the centre).
void SetPanning(ModulePlayer& player, uint16_t value) {
    int32_t pan;
    if (player.songFlags & CentredPanningCommand) {
        pan = static_cast<int32_t>(value) - 128;
    } else {
        const int32_t p =
            value >= 0x80 ? 255 - static_cast<int32_t>(value) : static_cast<int32_t>(value);
        pan = 2 * p - 128;
        if (pan == 126) pan = FullRight;  // 0x7F, the right side, is 127 like the left side's -127
    }
    SetPanningAlways(player, pan);
}

// Command 29: a position from full left (0) to full right (15).
void PanningPosition(ModulePlayer& player, uint16_t value) {
    SetPanningAlways(player, PanningPositionTable[PanningTableIndex(value)]);
}

// Command 30: a position from the signed nibble, 0 just right of centre.
void PanningSignedPosition(ModulePlayer& player, uint16_t value) {
    SetPanningAlways(player, PanningSignedTable[PanningTableIndex(value)]);
}

// Command 39: the panning moves left by `value` on every further tick of the row.
void PanningSlideLeft(ModulePlayer& player, uint16_t value) {
    ChannelState& channel = *player.currentChannel;
    channel.panLeftAmount = static_cast<uint8_t>(value);
    channel.panLeftActive = 1;
}

// Command 40: the panning moves right by `value` on every further tick of the row.
void PanningSlideRight(ModulePlayer& player, uint16_t value) {
    ChannelState& channel = *player.currentChannel;
    channel.panRightAmount = static_cast<uint8_t>(value);
    channel.panRightActive = 1;
}

// Moves the panning by the armed slides on every further tick of the row, left first.
void ModulePlayer::PanningSlideStep() {
    ChannelState& channel = *currentChannel;
    if (channel.panLeftActive) {
        SetChannelPanning(
            static_cast<int8_t>(std::max(channel.panning - channel.panLeftAmount, FullLeft)), 1);
    }
    if (channel.panRightActive) {
        SetChannelPanning(
            static_cast<int8_t>(std::min(channel.panning + channel.panRightAmount, FullRight)), 1);
    }
}

// Command 105: slide right by x (command 40), or left by y (command 39) when x is 0.
void PanningSlide(ModulePlayer& player, uint16_t value) {
    if (HighNibble(value) != 0) {
        RunEffectCommand(player, EffectCommand::PanningSlideRight, HighNibble(value));
    } else {
        RunEffectCommand(player, EffectCommand::PanningSlideLeft, LowNibble(value));
    }
}
