/*
 * Slides the current channel's period and clamps it to the range chosen by the AmigaLimits flag,
 * then sets the channel frequency from the result.
 */
#include "player/module_format.h"
#include "player/module_player.h"
#include "player/pitch_constants.h"

void ModulePlayer::SlidePeriodDown(uint16_t amount) {
    int32_t lowest = (songFlags & AmigaLimits) ? AmigaLimitsLowest : WideLimitsLowest;
    // Working in signed 32 bits lets a slide below zero clamp to the lowest period instead of
    // wrapping.
    int32_t period = static_cast<int32_t>(currentChannel->period) - amount;
    if (period < lowest) period = lowest;
    currentChannel->period = static_cast<uint16_t>(period);
    SetChannelFrequency(currentChannel->period);
}

void ModulePlayer::SlidePeriodUp(uint16_t amount) {
    int32_t highest = (songFlags & AmigaLimits) ? AmigaLimitsHighest : WideLimitsHighest;
    // Clamping before the narrowing cast keeps the result within the limit.
    int32_t period = static_cast<int32_t>(currentChannel->period) + amount;
    if (period > highest) period = highest;
    currentChannel->period = static_cast<uint16_t>(period);
    SetChannelFrequency(currentChannel->period);
}
