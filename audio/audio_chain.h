#pragma once
#include <cstdint>

class SoundSystem;

// The one output format a song is played in, live by the program and offline by the tools:
// 16-bit signed stereo at 44100 Hz, eight voices unless a song needs more.
constexpr uint16_t AudioChainBits = 16;
constexpr uint32_t AudioChainRate = 44100;
constexpr uint16_t AudioChainChannels = 2;
constexpr uint16_t AudioChainVoices = 8;
// The FloatMixer's interpolation mode the program plays with: linear.
constexpr uint32_t AudioChainInterpolation = 1;

struct AudioChainSettings {
    uint16_t voices = AudioChainVoices;
    uint32_t interpolation = AudioChainInterpolation;
};

// Opens system in the chain's output format, sizes its voice pool and attaches a FloatMixer
// with the settings' interpolation and amplification 1. False at the first step that fails;
// what was set up so far stays.
bool SetUpAudioChain(SoundSystem* system, const AudioChainSettings& settings = {});
