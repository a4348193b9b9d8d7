// libFuzzer target: ModulePlayer::load on arbitrary bytes. A module the checks accept must load,
// and every table the player reaches through the look-ups must lie in memory the loader handed
// out; a module they reject must leave the image untouched. Sanitizers report everything else.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "audio/sample_entry.h"
#include "audio/sound_system.h"
#include "memory/object.h"
#include "player/module_check.h"
#include "player/module_format.h"
#include "player/module_player.h"
#include "player/sample_info.h"
#include "tests/support/silent_sound_system.h"

namespace {

volatile uint32_t sink;

void Touch(const void* bytes, size_t count) {
    uint32_t sum = 0;
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    for (size_t i = 0; i < count; ++i) sum += p[i];
    sink = sink + sum;
}

void Require(bool condition) {
    if (!condition) std::abort();
}

// Reads everything the player can reach after a load.
void WalkLoadedModule(const ModulePlayer& player) {
    for (uint32_t p = 0; p < player.patternCount; ++p) {
        const uint32_t rows = player.patternRows[p];
        Require(rows >= 1 && rows <= MaxPatternRows);
        Touch(player.patternStarts[p], sizeof(PatternCell) * rows * player.channelCount);
    }
    for (uint32_t position = 0; position <= player.orderCount; ++position) {
        const PatternCell* start = player.PatternStartOfOrder(position);
        if (start != nullptr) Touch(start, sizeof(PatternCell) * player.channelCount);
    }
    Require(player.PatternStartOfOrder(0) != nullptr);
    Touch(player.channelDefaults, player.channelCount);
    Touch(player.channels, sizeof(ChannelState) * player.channelCount);
    for (uint32_t number = 0; number <= uint32_t{player.instrumentCount} + 1; ++number) {
        const Instrument* instrument = player.InstrumentByNumber(static_cast<uint16_t>(number));
        if (instrument != nullptr) Touch(instrument, sizeof(Instrument));
        for (uint32_t note = 0; note < 256; ++note) {
            const SampleInfo* info =
                player.SampleInfoForNote(static_cast<uint16_t>(number), static_cast<uint8_t>(note));
            // Every map entry names one of the loaded samples, whose data the loop below reads.
            if (info != nullptr)
                Require(info >= player.sampleInfos &&
                        info < player.sampleInfos + player.sampleCount);
        }
    }
    for (uint32_t j = 0; j < player.sampleCount; ++j) {
        const Sample& sample = player.sampleInfos[j].sample;
        if (sample.data != nullptr) Touch(sample.data, sample.lengthBytes);
        if (sample.flags & SampleLoop)
            Require(sample.loopStart <= sample.loopEnd && sample.loopEnd <= sample.frameCount());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The image is writable and 4-byte aligned, as the program's embedded block is.
    std::vector<uint32_t> words((size + 3) / 4);
    if (size != 0) std::memcpy(words.data(), data, size);
    uint8_t* image = reinterpret_cast<uint8_t*>(words.data());
    const bool valid = CheckModuleImage(image, size, nullptr, nullptr);

    SilentSoundSystem* sound = NewObject<SilentSoundSystem>();
    ModulePlayer* player = NewObject<ModulePlayer>();
    Require(sound != nullptr && player != nullptr);
    const bool loaded = player->load(image, static_cast<uint32_t>(size));
    Require(loaded == valid);
    if (loaded)
        WalkLoadedModule(*player);
    else
        Require(size == 0 || std::memcmp(image, data, size) == 0);
    player->destroy(DestroyAndFree);
    sound->destroy(DestroyAndFree);
    return 0;
}
