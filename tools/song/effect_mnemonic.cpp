/*
 * Maps between mnemonics and command numbers by looking each one up in the player's effect table
 * with FindEffect. A miss yields 0 or an empty string.
 */
#include "tools/song/effect_mnemonic.h"

#include "player/effect_table.h"

uint8_t EffectFromMnemonic(const std::string& mnemonic) {
    const EffectDescriptor* entry = FindEffect(mnemonic.c_str());
    return entry != nullptr ? static_cast<uint8_t>(entry->command) : 0;
}

std::string MnemonicOfEffect(uint8_t command) {
    const EffectDescriptor* entry = FindEffect(command);
    return entry != nullptr ? entry->mnemonic : "";
}
