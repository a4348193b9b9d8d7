#pragma once

#include <cstdint>
#include <string>

// Three-letter names of the effect commands (their EffectDescriptor mnemonics) as written in a
// song's effect columns, for example "ARP37" is an arpeggio (command 1) with parameter 0x37.

// The command number of a mnemonic, or 0 when there is none.
uint8_t EffectFromMnemonic(const std::string& mnemonic);
// The mnemonic of a command number, or "" when the number has no command.
std::string MnemonicOfEffect(uint8_t command);
