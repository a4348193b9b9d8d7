/*
 * Sets up a sound system for tests and feeds it samples. The constructor opens a
 * ConvertingSoundSystem for signed 16-bit output, sets its voice count and, unless the options say
 * otherwise, attaches a RecordingMixer. addSample copies the caller's data into storage the
 * harness keeps, then registers it. render appends frames to left and right under the system lock,
 * and the destructor destroys the system.
 */
#include "tests/support/audio_harness.h"

#include "audio/sample.h"
#include "memory/object.h"

AudioHarness::AudioHarness() : AudioHarness(Options()) {}

AudioHarness::AudioHarness(const Options& options) {
    system = NewObject<ConvertingSoundSystem>();
    system->open(16, options.rate, options.channels, OutputSigned);
    system->setVoiceCount(options.voices);
    if (options.recordingMixer) {
        mixer = NewObject<RecordingMixer>();
        system->setMixer(mixer);
    }
}

AudioHarness::~AudioHarness() {
    system->destroy(DestroyAndFree);
}

SampleEntry* AudioHarness::addSample(const std::vector<int8_t>& values, uint32_t rate,
                                     uint32_t loopStart, uint32_t loopEnd, bool pingPong) {
    // Each copy lives in its own heap vector, so the address handed to init does not move when
    // data_ grows.
    data_.push_back(std::make_unique<std::vector<int8_t>>(values));
    std::vector<int8_t>& stored = *data_.back();
    Sample sample;
    sample.init(SampleEncodingPcm, 8, rate, 1, static_cast<uint32_t>(stored.size()), stored.data(),
                SampleSigned);
    // setLoop takes the end before the start; a loopEnd of 0 leaves the sample unlooped.
    if (loopEnd != 0) sample.setLoop(loopEnd, loopStart, pingPong ? 1 : 0);
    SampleEntry* entry = system->addSample(sample);
    sample.release();
    return entry;
}

SampleEntry* AudioHarness::addConstantSample(uint32_t frames, int8_t value, uint32_t loopStart,
                                             uint32_t loopEnd, bool pingPong) {
    return addSample(std::vector<int8_t>(frames, value), 44100, loopStart, loopEnd, pingPong);
}

void AudioHarness::render(uint32_t frames) {
    size_t start = left.size();
    left.resize(start + frames);
    right.resize(start + frames);
    // Both buffers are resized first, and the pointers aim at the new tail of each, so earlier
    // frames stay in place and the 16-bit elements match the width the system was opened with.
    uint8_t* outputs[2] = {reinterpret_cast<uint8_t*>(left.data() + start),
                           reinterpret_cast<uint8_t*>(right.data() + start)};
    system->lock.Lock(true);
    system->render(outputs, frames);
    system->lock.Unlock();
}
