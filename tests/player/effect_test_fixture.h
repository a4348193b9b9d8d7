#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "audio/sample_entry.h"
#include "audio/sound_system.h"
#include "audio/voice.h"
#include "memory/object.h"
#include "player/channel_state.h"
#include "player/effect_command.h"
#include "player/module_format.h"
#include "player/module_player.h"
#include "tools/common/module_writer.h"

// A sound system that plays nothing and records what the player asks of its voices: starts,
// stops and position changes in order. Volume, frequency and pan land in the Voice records.
// Rate callbacks are accepted and never run: the tests call PlayerTick themselves. It refuses
// samples of RefusedSampleRate.
class VoiceLogSoundSystem : public SoundSystem {
public:
    static constexpr uint32_t RefusedSampleRate = 11025;

    enum class Kind { Start, Stop, Position };
    struct Event {
        Kind kind;
        int32_t voice;
        uint32_t frame;
    };

    VoiceLogSoundSystem() {
        maxVoices = 8;
        setVoiceCount(8);
    }

    bool prepareSample(SampleEntry* entry) override {
        return entry->sample.rate != RefusedSampleRate;
    }
    void startVoice(Voice* voice, uint32_t startFrame) override {
        voice->flags |= VoicePlaying;
        ++playingVoices;
        events.push_back({Kind::Start, voiceIndex(voice), startFrame});
    }
    void stopVoice(Voice* voice) override {
        events.push_back({Kind::Stop, voiceIndex(voice), 0});
        endPlaying(voice);
        releaseVoice(voice);
    }
    void setVoicePosition(Voice* voice, uint32_t frame) override {
        events.push_back({Kind::Position, voiceIndex(voice), frame});
    }
    uint32_t getVoicePosition(Voice*) override { return 0; }
    bool addRateCallback(void*, float, void*, RateFunction) override { return true; }
    bool setRateCallbackRate(void*, float) override { return true; }
    void pauseRateCallback(void*) override {}
    void resumeRateCallback(void*) override {}
    void removeRateCallback(void*) override {}

    size_t Count(Kind kind) const {
        size_t count = 0;
        for (const Event& event : events) count += event.kind == kind ? 1 : 0;
        return count;
    }

    std::vector<Event> events;
};

// Effect numbers as cell bytes.
constexpr uint8_t Fx(EffectCommand command) {
    return static_cast<uint8_t>(command);
}

// A cell: instrument, note and up to two effect columns.
inline PatternCell EffectCell(uint16_t instrument, uint8_t note,
                              EffectCommand effect1 = EffectCommand(0), uint8_t param1 = 0,
                              EffectCommand effect2 = EffectCommand(0), uint8_t param2 = 0) {
    PatternCell cell = {};
    cell.instrument = instrument;
    cell.note = note;
    cell.effect1 = Fx(effect1);
    cell.param1 = param1;
    cell.effect2 = Fx(effect2);
    cell.param2 = param2;
    return cell;
}

// The same cell carrying a volume byte.
inline PatternCell WithVolume(PatternCell cell, uint8_t volume) {
    cell.effect1 |= CellVolumeFlag;
    cell.volume = volume;
    return cell;
}

constexpr uint8_t DefaultSampleVolume = 180;

// A LinearMode module: `channels` channels, `patterns` empty patterns of `rows` rows played in
// order, instrument 1 on sample 0 (a looped 4096-frame sample, tuning 128, default volume 180).
// In LinearMode note n has period 7680 - (n - 1) * 64: note 49 is 4608.
inline ModuleContent EffectModule(uint32_t channels = 1, uint32_t rows = 8, uint8_t speed = 6,
                                  uint32_t patterns = 1) {
    ModuleContent content;
    content.songFlags = LinearMode;
    content.channelCount = channels;
    content.initialSpeed = speed;
    for (uint32_t i = 0; i < patterns; ++i) {
        content.patterns.push_back(ModulePattern::Empty(rows, channels));
        content.orders.push_back(i);
    }
    content.instruments.push_back(InstrumentForSample(0));
    ModuleSample sample = ModuleSample::Pcm8(std::vector<int8_t>(4096, 64), 8363);
    sample.loop = true;
    sample.loopStart = 0;
    sample.loopEnd = 4096;
    sample.tuning = 128;
    sample.defaultVolume = DefaultSampleVolume;
    content.samples.push_back(sample);
    return content;
}

inline uint16_t LinearPeriod(uint8_t note) {
    return static_cast<uint16_t>(7680 - (note - 1) * 64);
}

// A player on a VoiceLogSoundSystem, driven tick by tick.
class EffectTest : public ::testing::Test {
protected:
    void TearDown() override { Stop(); }

    void Stop() {
        if (player != nullptr) player->destroy(DestroyAndFree);
        if (sound != nullptr) sound->destroy(DestroyAndFree);
        player = nullptr;
        sound = nullptr;
    }

    // Loads the module and plays it on a new sound system, replacing what an earlier Start
    // built; the first Tick plays row 0 of order 0.
    void Start(const ModuleContent& content) {
        Stop();
        sound = NewObject<VoiceLogSoundSystem>();
        ASSERT_NE(sound, nullptr);
        player = NewObject<ModulePlayer>();
        ASSERT_NE(player, nullptr);
        std::vector<uint8_t> bytes = BuildModuleImage(content);
        image.assign((bytes.size() + 3) / 4, 0);
        std::memcpy(image.data(), bytes.data(), bytes.size());
        ASSERT_TRUE(player->load(reinterpret_cast<uint8_t*>(image.data()),
                                 static_cast<uint32_t>(bytes.size())))
            << LoadCheckText(player->loadFailure.check);
        player->play();
    }

    void Tick(int count = 1) {
        for (int i = 0; i < count; ++i) ModulePlayer::PlayerTick(nullptr, player, 0);
    }

    ChannelState& Channel(uint32_t index = 0) { return player->channels[index]; }

    // The voice volume the channel's voice was last given; -1 without a voice.
    int VoiceVolume(uint32_t index = 0) {
        Voice* voice = Channel(index).voice;
        return voice != nullptr ? voice->volume : -1;
    }

    VoiceLogSoundSystem* sound = nullptr;
    ModulePlayer* player = nullptr;
    std::vector<uint32_t> image;  // the module image, 4-byte aligned and writable
};
