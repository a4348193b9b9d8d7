#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "audio/sample_entry.h"
#include "audio/sound_system.h"
#include "memory/heap.h"
#include "memory/object.h"
#include "player/module_check.h"
#include "player/module_player.h"
#include "player/sample_info.h"
#include "tests/support/silent_sound_system.h"
#include "tools/common/module_writer.h"

namespace moduletest {

// Installed in front of the allocator's heap while it exists: counts the blocks taken and not
// yet given back, and can refuse one chosen allocation.
class CountingHeap final : public Heap {
public:
    CountingHeap() {
        inner_ = GetHeap();
        if (inner_->handle == nullptr) inner_->Create();
        handle = inner_->handle;
        previous_ = UseHeap(this);
    }
    ~CountingHeap() { UseHeap(previous_); }

    void* Create() override { return handle; }
    bool Destroy() override { return true; }
    void* Alloc(uint32_t bytes) override {
        if (allocations++ == failAt) return nullptr;
        void* raw = inner_->Alloc(bytes);
        if (raw != nullptr) ++live;
        return raw;
    }
    bool Free(void* raw) override {
        bool freed = inner_->Free(raw);
        if (freed) {
            --live;
            ++frees;
        }
        return freed;
    }
    void* ReAllocInPlace(void* raw, uint32_t bytes) override {
        return inner_->ReAllocInPlace(raw, bytes);
    }
    void* ReAlloc(void* raw, uint32_t bytes, bool mayMove, uint32_t alignment) override {
        return inner_->ReAlloc(raw, bytes, mayMove, alignment);
    }

    int live = 0;         // blocks allocated and not freed
    int allocations = 0;  // allocation attempts
    int frees = 0;        // blocks given back
    int failAt = -1;      // index of the attempt to refuse; -1 refuses none

private:
    Heap* inner_ = nullptr;
    Heap* previous_ = nullptr;
};

// An image in a 4-byte-aligned buffer of its own, writable as the loader needs it.
struct ModuleImage {
    std::vector<uint32_t> words;
    uint32_t size = 0;

    explicit ModuleImage(const std::vector<uint8_t>& bytes)
        : words((bytes.size() + 3) / 4), size(static_cast<uint32_t>(bytes.size())) {
        if (!bytes.empty()) std::memcpy(words.data(), bytes.data(), bytes.size());
    }
    uint8_t* data() { return reinterpret_cast<uint8_t*>(words.data()); }
    uint8_t* end() { return data() + size; }
    bool contains(const void* p) const {
        const uint8_t* start = reinterpret_cast<const uint8_t*>(words.data());
        return p >= start && p < start + size;
    }
    void putU32(uint64_t offset, uint32_t value) {
        std::memcpy(data() + offset, &value, sizeof value);
    }
    void putU16(uint64_t offset, uint16_t value) {
        std::memcpy(data() + offset, &value, sizeof value);
    }
    uint32_t u32(uint64_t offset) const {
        uint32_t value;
        std::memcpy(&value, reinterpret_cast<const uint8_t*>(words.data()) + offset, sizeof value);
        return value;
    }
    ModuleLayout layout() {
        ModuleLayout result;
        LoadError error;
        EXPECT_TRUE(CheckModuleImage(data(), size, &result, &error)) << LoadCheckText(error.check);
        return result;
    }
};

inline PatternCell Cell(uint16_t instrument, uint8_t note, uint8_t effect1 = 0,
                        uint8_t param1 = 0) {
    PatternCell cell = {};
    cell.instrument = instrument;
    cell.note = note;
    cell.effect1 = effect1;
    cell.param1 = param1;
    return cell;
}

inline bool SameCell(const PatternCell& a, const PatternCell& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// A small valid module: 2 channels, two patterns (4 and 2 rows), one instrument on one sample.
inline ModuleContent SmallModule() {
    ModuleContent content;
    content.channelCount = 2;
    content.patterns.push_back(ModulePattern::Empty(4, 2));
    content.patterns.push_back(ModulePattern::Empty(2, 2));
    content.patterns[0].cell(0, 0, 2) = Cell(1, 49);
    content.patterns[1].cell(1, 1, 2) = Cell(1, 61, 0x0F, 3);
    content.orders = {0, 1};
    content.instruments.push_back(InstrumentForSample(0));
    content.samples.push_back(ModuleSample::Pcm8({0, 10, 20, 30, -30, -20}, 8363));
    return content;
}

// A sound system, current while the test runs, and a player created on it.
class ModuleLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        sound = NewObject<SilentSoundSystem>();
        ASSERT_NE(sound, nullptr);
        player = NewObject<ModulePlayer>();
        ASSERT_NE(player, nullptr);
        ASSERT_EQ(player->soundSystem, sound);
    }
    void TearDown() override {
        if (player != nullptr) player->destroy(DestroyAndFree);
        if (sound != nullptr) sound->destroy(DestroyAndFree);
    }

    SilentSoundSystem* sound = nullptr;
    ModulePlayer* player = nullptr;
};

}  // namespace moduletest
