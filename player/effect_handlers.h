#pragma once

#include <cstdint>

#include "player/effect_command.h"

class ModulePlayer;

// The effect commands, one routine per command, named as the commands are. Each works on the
// player's currentChannel. value is the parameter after the memory rule, or for the commands
// that remember a derived amount (2 to 6 and 24) that amount. The effect table holds each routine
// with its memory rule, which RunEffectCommand applies before the routine runs.
using CommandAction = void (*)(ModulePlayer& player, uint16_t value);

// Runs command `command` with `parameter` through its table entry, memory rule included, as the
// combined commands do when they hand a part of their parameter to a simpler command.
void RunEffectCommand(ModulePlayer& player, EffectCommand command, uint8_t parameter);

// Pitch: arpeggio, slides, tone portamento, vibrato, glissando, finetune (effects_pitch.cpp).
void Arpeggio(ModulePlayer& player, uint16_t value);
void PortamentoUp(ModulePlayer& player, uint16_t amount);
void PortamentoDown(ModulePlayer& player, uint16_t amount);
void TonePortamento(ModulePlayer& player, uint16_t speed);
void FinePortamentoUp(ModulePlayer& player, uint16_t amount);
void FinePortamentoDown(ModulePlayer& player, uint16_t amount);
void ExtraFinePortamentoUp(ModulePlayer& player, uint16_t value);
void ExtraFinePortamentoDown(ModulePlayer& player, uint16_t value);
void GlissandoControl(ModulePlayer& player, uint16_t value);
void SetFinetune(ModulePlayer& player, uint16_t value);
void PortamentoUpEx(ModulePlayer& player, uint16_t value);
void PortamentoDownEx(ModulePlayer& player, uint16_t value);
void Vibrato(ModulePlayer& player, uint16_t value);
void FineVibrato(ModulePlayer& player, uint16_t value);
void VibratoWaveform(ModulePlayer& player, uint16_t value);
void SetVibratoSpeed(ModulePlayer& player, uint16_t value);

// Volume: set, slides, tremor, tremolo, and a volume slide combined with a vibrato or a tone
// portamento (effects_volume.cpp).
void SetVolumeCommand(ModulePlayer& player, uint16_t value);
void VolumeSlideUp(ModulePlayer& player, uint16_t value);
void VolumeSlideDown(ModulePlayer& player, uint16_t value);
void FineVolumeUp(ModulePlayer& player, uint16_t value);
void FineVolumeDown(ModulePlayer& player, uint16_t value);
void VolumeSlide(ModulePlayer& player, uint16_t value);
void VolumeSlideEx(ModulePlayer& player, uint16_t value);
void Tremor(ModulePlayer& player, uint16_t value);
void Tremolo(ModulePlayer& player, uint16_t value);
void TremoloWaveform(ModulePlayer& player, uint16_t value);
void VibratoVolumeSlide(ModulePlayer& player, uint16_t value);
void PortamentoVolumeSlide(ModulePlayer& player, uint16_t value);
void VibratoVolumeSlideEx(ModulePlayer& player, uint16_t value);
void PortamentoVolumeSlideEx(ModulePlayer& player, uint16_t value);

// Global volume (effects_global_volume.cpp). GlobalSlideUp and GlobalSlideDown apply their own
// memory bits (GlobalSlideUpBit and GlobalSlideDownBit of memoryMaskA) to the amount.
void SetGlobalVolume(ModulePlayer& player, uint16_t value);
void GlobalVolumeSlide(ModulePlayer& player, uint16_t value);
void GlobalSlideUp(ModulePlayer& player, uint8_t amount);
void GlobalSlideDown(ModulePlayer& player, uint8_t amount);

// Song flow (effects_flow.cpp).
void PositionJump(ModulePlayer& player, uint16_t value);
void PatternBreak(ModulePlayer& player, uint16_t value);
void PatternLoop(ModulePlayer& player, uint16_t value);
void PatternDelay(ModulePlayer& player, uint16_t value);
void SetSpeed(ModulePlayer& player, uint16_t value);
void SetTempo(ModulePlayer& player, uint16_t value);

// Notes: restarts, cuts, delays and key-off (effects_note.cpp).
void SampleOffset(ModulePlayer& player, uint16_t offset);
void Retrigger(ModulePlayer& player, uint16_t value);
void RetriggerVolume(ModulePlayer& player, uint16_t value);
void NoteCut(ModulePlayer& player, uint16_t value);
void NoteDelay(ModulePlayer& player, uint16_t value);
void ConditionalTrigger(ModulePlayer& player, uint16_t value);
void KeyOffCommand(ModulePlayer& player, uint16_t value);

// Panning (effects_panning.cpp).
void SetPanning(ModulePlayer& player, uint16_t value);
void PanningPosition(ModulePlayer& player, uint16_t value);
void PanningSignedPosition(ModulePlayer& player, uint16_t value);
void PanningSlideLeft(ModulePlayer& player, uint16_t value);
void PanningSlideRight(ModulePlayer& player, uint16_t value);
void PanningSlide(ModulePlayer& player, uint16_t value);
