#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "audio/audio_chain.h"

class ConvertingSoundSystem;
class ModulePlayer;

struct OfflineRenderSettings {
    uint16_t voices = 0;  // 0: eight, or the module's channel count when that is larger
    uint32_t interpolation = AudioChainInterpolation;  // the FloatMixer's interpolation mode
    uint32_t chunkFrames = 4096;  // frames per render request; the output does not depend on it
};

// Receives rendered audio as it is made: frames frames of the left and the right channel.
using RenderSink = std::function<void(const int16_t* left, const int16_t* right, uint32_t frames)>;

// Plays a module image the way the program does — a ConvertingSoundSystem set up by
// SetUpAudioChain, the player's tick as a rate callback — and renders it into two 16-bit
// regions, left and right: kept in memory, or, with a sink, handed over request by request and
// forgotten.
class OfflineRenderer {
public:
    OfflineRenderer();
    ~OfflineRenderer();
    OfflineRenderer(const OfflineRenderer&) = delete;
    OfflineRenderer& operator=(const OfflineRenderer&) = delete;

    // Builds the chain, loads a copy of image (kept for the renderer's life) and plays it. False
    // with the reason in error when the set-up fails or the loader rejects the module.
    bool start(const std::vector<uint8_t>& image, const OfflineRenderSettings& settings,
               std::string& error);

    // From now on each request goes to sink instead of memory; left() and right() then hold only
    // the last request.
    void setSink(RenderSink sink) { sink_ = std::move(sink); }

    // Renders frames more frames in requests of at most chunkFrames, appending them (or handing
    // them to the sink).
    void render(uint64_t frames);
    // Renders one pass of the song: up to the frame where a row tick returns to order 0, row 0
    // (by the song's end or by a jump, not by a pattern loop), which is not rendered. Stops after
    // limit frames at most; returns whether the song wrapped. progress, when given, is called now
    // and then with the frames rendered so far.
    bool renderPass(uint64_t limit, const std::function<void(uint64_t)>& progress = nullptr);

    const std::vector<int16_t>& left() const { return left_; }
    const std::vector<int16_t>& right() const { return right_; }
    uint64_t frames() const { return rendered_; }
    ModulePlayer* player() const { return player_; }
    ConvertingSoundSystem* soundSystem() const { return sound_; }

private:
    void renderRequest(uint32_t frames);
    // Frames until the player's tick fires next (0: at the next frame); NoTick when it does not
    // run.
    uint64_t framesUntilTick() const;
    static constexpr uint64_t NoTick = UINT64_MAX;

    std::vector<uint32_t> image_;  // the module image, 4-byte aligned and writable
    ConvertingSoundSystem* sound_ = nullptr;
    ModulePlayer* player_ = nullptr;
    uint32_t chunkFrames_ = 4096;
    RenderSink sink_;
    uint64_t rendered_ = 0;
    std::vector<int16_t> left_;
    std::vector<int16_t> right_;
};

// What to render of a module: exactly frames frames, or one pass of the song of at most frames.
struct RenderLength {
    bool onePass;
    uint64_t frames;
};

struct RenderedAudio {
    std::vector<int16_t> left;
    std::vector<int16_t> right;
    bool wrapped = false;  // one pass: the song wrapped before the limit
};

// Renders a module from its start. False with the reason in error when the module is rejected
// or the chain cannot be set up. progress, when given, receives the frames rendered so far now
// and then.
bool RenderModule(const std::vector<uint8_t>& image, const OfflineRenderSettings& settings,
                  RenderLength length, RenderedAudio& audio, std::string& error,
                  const std::function<void(uint64_t)>& progress = nullptr);

// Renders a module from its start like RenderModule, handing the audio to sink request by request
// (at most settings.chunkFrames frames each) instead of keeping it; wrapped tells whether one pass
// ended where the song wrapped.
bool StreamModule(const std::vector<uint8_t>& image, const OfflineRenderSettings& settings,
                  RenderLength length, const RenderSink& sink, bool& wrapped, std::string& error,
                  const std::function<void(uint64_t)>& progress = nullptr);

// A loader failure in words: what was wrong and where.
std::string LoadFailureText(const ModulePlayer& player);
