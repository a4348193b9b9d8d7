#pragma once

#include <cstdint>

// AmigaFinetuneMode period of note n (1-based, the relative note already added) at finetune step
// 0..15: the high nibble of the tuning selects the table column and weighs the step over 15.
// Indexes past the table are held at its bounds; n = 0 counts as the first note.
uint16_t FinetunePeriod(uint8_t n, uint32_t finetune);
