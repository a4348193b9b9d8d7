// Combined commands: a volume slide (command 96 or 101) together with a vibrato or a tone
// portamento that carries on with its current or remembered settings (command 15 or 4 with 0).
#include "player/effect_handlers.h"

// Command 97.
void VibratoVolumeSlide(ModulePlayer& player, uint16_t value)
{
    RunEffectCommand(player, EffectCommand::VolumeSlide, static_cast<uint8_t>(value));
    RunEffectCommand(player, EffectCommand::Vibrato, 0);
}

// Command 98.
void PortamentoVolumeSlide(ModulePlayer& player, uint16_t value)
{
    RunEffectCommand(player, EffectCommand::VolumeSlide, static_cast<uint8_t>(value));
    RunEffectCommand(player, EffectCommand::TonePortamento, 0);
}

// Command 107.
void VibratoVolumeSlideEx(ModulePlayer& player, uint16_t value)
{
    RunEffectCommand(player, EffectCommand::VolumeSlideEx, static_cast<uint8_t>(value));
    RunEffectCommand(player, EffectCommand::Vibrato, 0);
}

// Command 108.
void PortamentoVolumeSlideEx(ModulePlayer& player, uint16_t value)
{
    RunEffectCommand(player, EffectCommand::VolumeSlideEx, static_cast<uint8_t>(value));
    RunEffectCommand(player, EffectCommand::TonePortamento, 0);
}
