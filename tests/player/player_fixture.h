#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "audio/converting_sound_system.h"
#include "audio/float_mixer.h"
#include "audio/voice.h"
#include "memory/object.h"
#include "player/channel_state.h"
#include "player/effect_command.h"
#include "player/module_format.h"
#include "player/module_player.h"
#include "player/sample_info.h"
#include "tools/common/module_writer.h"

// A cell of a song: instrument, note, optional volume byte and effect columns.
inline PatternCell SongCell(uint16_t instrument, uint8_t note,
                            EffectCommand effect1 = EffectCommand(0), uint8_t param1 = 0,
                            EffectCommand effect2 = EffectCommand(0), uint8_t param2 = 0) {
    PatternCell cell = {};
    cell.instrument = instrument;
    cell.note = note;
    cell.effect1 = static_cast<uint8_t>(effect1);
    cell.param1 = param1;
    cell.effect2 = static_cast<uint8_t>(effect2);
    cell.param2 = param2;
    return cell;
}

inline PatternCell SongCellWithVolume(PatternCell cell, uint8_t volume) {
    cell.effect1 |= CellVolumeFlag;
    cell.volume = volume;
    return cell;
}

// A looped constant 8-bit sample.
inline ModuleSample ConstantSample(int8_t value, uint32_t tuning, uint8_t defaultVolume = 255,
                                   uint32_t frames = 1024) {
    ModuleSample sample = ModuleSample::Pcm8(std::vector<int8_t>(frames, value), 8363);
    sample.loop = true;
    sample.loopStart = 0;
    sample.loopEnd = frames;
    sample.tuning = tuning;
    sample.defaultVolume = defaultVolume;
    return sample;
}

// A song of `patterns` empty patterns of `rows` rows played in order, with instrument 1 on a
// constant sample (tuning 128: LinearMode without finetune).
inline ModuleContent SongModule(uint32_t channels = 1, uint32_t rows = 4, uint32_t patterns = 1,
                                uint32_t songFlags = LinearMode) {
    ModuleContent content;
    content.songFlags = songFlags;
    content.channelCount = channels;
    for (uint32_t i = 0; i < patterns; ++i) {
        content.patterns.push_back(ModulePattern::Empty(rows, channels));
        content.orders.push_back(i);
    }
    content.instruments.push_back(InstrumentForSample(0));
    content.samples.push_back(ConstantSample(32, 128, 200));
    return content;
}

// The program's chain (ConvertingSoundSystem, eight voices, FloatMixer) and a player loaded with
// a writer-made module. The tests call PlayerTick themselves unless they play through render.
class PlayerTest : public ::testing::Test {
protected:
    void TearDown() override { Unload(); }

    // Destroys the player and the chain, so that a test can Load another module.
    void Unload() {
        if (player != nullptr) player->destroy(DestroyAndFree);
        if (sound != nullptr) sound->destroy(DestroyAndFree);
        player = nullptr;
        sound = nullptr;
    }

    // Builds the chain and loads the module; ResetSong sets the clock as play would.
    void Load(const ModuleContent& content) {
        sound = NewObject<ConvertingSoundSystem>();
        ASSERT_NE(sound, nullptr);
        ASSERT_TRUE(sound->open(16, 44100, 2, 0));
        ASSERT_TRUE(sound->setVoiceCount(8));
        ASSERT_TRUE(sound->setMixer(NewObject<FloatMixer>()));
        player = NewObject<ModulePlayer>();
        ASSERT_NE(player, nullptr);
        ASSERT_EQ(player->soundSystem, sound);
        std::vector<uint8_t> bytes = BuildModuleImage(content);
        image.assign((bytes.size() + 3) / 4, 0);
        std::memcpy(image.data(), bytes.data(), bytes.size());
        ASSERT_TRUE(player->load(reinterpret_cast<uint8_t*>(image.data()),
                                 static_cast<uint32_t>(bytes.size())))
            << LoadCheckText(player->loadFailure.check);
        player->ResetSong();
    }

    // Runs ticks as the render loop does: inside the rate callbacks, so that the voice commands
    // they issue are executed at once.
    void Tick(int count = 1) {
        for (int i = 0; i < count; ++i) {
            sound->inRateCallbacks = 1;
            ModulePlayer::PlayerTick(&player->tickTimer, player, 0);
            sound->inRateCallbacks = 0;
        }
    }

    // Queued commands of the given type for voice.
    int QueuedCommands(uint32_t type, const Voice* voice) const {
        int count = 0;
        for (uint32_t i = 0; i < sound->commandQueue.count; ++i)
            if (sound->commandQueue[i].type == type && sound->commandQueue[i].voice == voice)
                ++count;
        return count;
    }

    ChannelState& Channel(uint32_t index = 0) { return player->channels[index]; }

    // The player's rate callback record, or null when none is registered.
    const RateCallback* TickCallback() const {
        for (uint32_t i = 0; i < sound->rateCallbacks.count; ++i)
            if (sound->rateCallbacks[i].key == &player->tickTimer &&
                sound->rateCallbacks[i].state != RateCallbackRemoved)
                return &sound->rateCallbacks[i];
        return nullptr;
    }

    // Makes channel i the current channel, as the per-channel loops do.
    ChannelState& Select(uint32_t index = 0) {
        player->currentChannel = &player->channels[index];
        return *player->currentChannel;
    }

    ConvertingSoundSystem* sound = nullptr;
    ModulePlayer* player = nullptr;
    std::vector<uint32_t> image;  // the module image, 4-byte aligned and writable
};
