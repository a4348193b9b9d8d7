// The program's audio path at full load: eight voices playing looped 8-bit samples at assorted
// pitches through linear interpolation, rendered into two 16-bit regions at 44100 Hz stereo.
// Target: at least 4000 times faster than real time on one core.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "audio/converting_sound_system.h"
#include "audio/float_mixer.h"
#include "audio/mono8_stereo_linear.h"
#include "audio/mono8_stereo_linear_sse2.h"
#include "audio/play_sample.h"
#include "audio/sample.h"
#include "audio/sample_entry.h"
#include "audio/voice_slot.h"
#include "memory/object.h"

namespace {

constexpr uint32_t OutputRate = 44100;
constexpr uint32_t VoiceCount = 8;
// The output stage renders half of its 100 ms buffer per wake-up.
constexpr uint32_t FramesPerRequest = OutputRate / 20;

// A sample of length frames: a rough waveform with both signs, looped over its second half.
std::vector<uint8_t> Waveform(uint32_t frames, uint32_t seed) {
    std::vector<uint8_t> data(frames);
    uint32_t state = seed;
    for (uint32_t i = 0; i < frames; ++i) {
        state = state * 1664525u + 1013904223u;
        data[i] = static_cast<uint8_t>((i * 7 + (state >> 27)) & 0xFF);
    }
    return data;
}

struct Voicing {
    uint32_t frames;
    uint32_t frequency;  // Hz: steps from about 0.2 to 1.5 frames
    uint8_t volume;
    int8_t pan;
};

const Voicing Voicings[VoiceCount] = {
    {2000, 8363, 255, 0},     {4410, 16726, 200, -64}, {1500, 22050, 180, 64},
    {8000, 11025, 255, -127}, {3000, 33452, 150, 127}, {6000, 44100, 220, 20},
    {1200, 65000, 128, -20},  {10000, 9000, 255, 100},
};

class RenderFixture {
public:
    RenderFixture() {
        system.open(16, OutputRate, 2, 0);
        system.setVoiceCount(VoiceCount);
        system.setMixer(NewObject<FloatMixer>());
        system.getMixer()->setInterpolation(1);
        system.getMixer()->setAmplification(1);
        system.lock.Lock(true);
        for (uint32_t v = 0; v < VoiceCount; ++v) {
            const Voicing& voicing = Voicings[v];
            data[v] = Waveform(voicing.frames, v + 1);
            samples[v].init(SampleEncodingPcm, 8, 8363, 1, voicing.frames, data[v].data(),
                            SampleSigned);
            samples[v].setLoop(voicing.frames, voicing.frames / 2, 0);
            SampleEntry* entry = system.addSample(samples[v]);
            playSample(entry, &system, voicing.frequency, voicing.volume, voicing.pan, 0, 0, 0);
        }
        // Let the start commands run out of the queue.
        renderSecond();
        system.lock.Unlock();
    }
    ~RenderFixture() {
        for (Sample& sample : samples) sample.release();
    }

    void renderSecond() {
        for (uint32_t done = 0; done < OutputRate; done += FramesPerRequest) {
            uint8_t* outputs[2] = {left.data(), right.data()};
            system.render(outputs, FramesPerRequest);
        }
    }

    ConvertingSoundSystem system;
    std::vector<uint8_t> data[VoiceCount];
    Sample samples[VoiceCount];
    std::vector<uint8_t> left = std::vector<uint8_t>(FramesPerRequest * 2);
    std::vector<uint8_t> right = std::vector<uint8_t>(FramesPerRequest * 2);
};

// One iteration renders one second of output; "realtime" is seconds of output per second of CPU.
void BM_RenderOneSecond(benchmark::State& state) {
    RenderFixture fixture;
    if (fixture.system.playingVoices != VoiceCount) {
        state.SkipWithError("the voices did not start");
        return;
    }
    for (auto _ : state) {
        fixture.system.lock.Lock(true);
        fixture.renderSecond();
        fixture.system.lock.Unlock();
        benchmark::DoNotOptimize(fixture.left.data());
        benchmark::DoNotOptimize(fixture.right.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * OutputRate);
    state.counters["realtime"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderOneSecond)->Unit(benchmark::kMicrosecond);

// The mixing routine alone over one 2048-frame pass: the vectorised version against the plain one.
template <uint32_t (*Routine)(uint32_t, float*, const VoiceSlot*, const Sample*, uint32_t)>
void BM_MixPass(benchmark::State& state) {
    std::vector<uint8_t> data = Waveform(20000, 7);
    Sample sample;
    sample.init(SampleEncodingPcm, 8, 8363, 1, 20000, data.data(), SampleSigned);
    VoiceSlot slot;
    slot.step = 3111;
    slot.end = 20000 * 4096;
    slot.leftGain = 254;
    slot.rightGain = 127;
    std::vector<float> buffer(4096);
    for (auto _ : state) {
        Routine(4096, buffer.data(), &slot, &sample, 2048);
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 2048);
    sample.release();
}
BENCHMARK(BM_MixPass<MixMono8StereoLinearScalar>)->Name("BM_MixPass/scalar");
BENCHMARK(BM_MixPass<MixMono8StereoLinearSse2>)->Name("BM_MixPass/sse2");
BENCHMARK(BM_MixPass<MixMono8StereoLinear>)->Name("BM_MixPass/fast");

}  // namespace

BENCHMARK_MAIN();
