#pragma once

class SoundSystem;

// The program's output format: 16-bit signed stereo at 44100 Hz, mixed for eight voices.
constexpr unsigned ProgramOutputBits = 16;
constexpr unsigned ProgramOutputRate = 44100;
constexpr unsigned ProgramOutputChannels = 2;
constexpr unsigned ProgramVoices = 8;

// Opens system in the program's output format, sizes its voice pool and attaches a FloatMixer
// with linear interpolation and amplification 1. False at the first step that fails; what was
// set up so far stays.
bool SetUpAudioChain(SoundSystem* system);
