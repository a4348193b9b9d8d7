/*
 * Plays a module offline through the same chain the program uses. start builds a
 * ConvertingSoundSystem with SetUpAudioChain, creates a ModulePlayer on it, loads a 4-byte-aligned
 * copy of the image and starts playback; it must succeed before any rendering. renderRequest
 * renders frames under the sound system's lock, either appending them to left_/right_ or reusing
 * one request's room and passing it to the sink. render splits a count into chunk-sized requests,
 * while renderPass ends its requests at each player tick so it can stop where the song wraps.
 * RenderModule and StreamModule each drive one renderer from start to end.
 */
#include "tools/common/offline_render.h"

#include <cstring>

#include "audio/audio_chain.h"
#include "audio/converting_sound_system.h"
#include "memory/object.h"
#include "player/load_error.h"
#include "player/module_format.h"
#include "player/module_player.h"
#include "tools/common/song_wrap.h"

namespace {

// The module header's channel count, when the image is long enough to have one.
uint32_t HeaderChannelCount(const std::vector<uint8_t>& image) {
    // An image shorter than a header gives 0, which start treats like a small channel count.
    if (image.size() < ModuleHeaderSize) return 0;
    ModuleHeader header;
    // The copy avoids reading the header straight from the vector's possibly unaligned bytes.
    std::memcpy(&header, image.data(), sizeof(header));
    return header.channelCount;
}

}  // namespace

OfflineRenderer::OfflineRenderer() = default;

OfflineRenderer::~OfflineRenderer() {
    // The player goes first because it was created on sound_.
    if (player_ != nullptr) player_->destroy(DestroyAndFree);
    if (sound_ != nullptr) sound_->destroy(DestroyAndFree);
}

bool OfflineRenderer::start(const std::vector<uint8_t>& image,
                            const OfflineRenderSettings& settings, std::string& error) {
    // A zero chunk would make render take n = 0 every time and never finish, so it is raised to 1.
    chunkFrames_ = settings.chunkFrames == 0 ? 1 : settings.chunkFrames;
    uint32_t voices = settings.voices;
    if (voices == 0) {
        uint32_t channels = HeaderChannelCount(image);
        // The header count is used only when it exceeds AudioChainVoices and fits the 16-bit voice
        // count; e.g. 32 channels give 32 voices, 4 give AudioChainVoices.
        voices = channels > AudioChainVoices && channels <= 65535 ? channels : AudioChainVoices;
    }

    sound_ = NewObject<ConvertingSoundSystem>();
    if (sound_ == nullptr ||
        !SetUpAudioChain(sound_, {static_cast<uint16_t>(voices), settings.interpolation})) {
        error = "cannot set up the sound system with " + std::to_string(voices) + " voices";
        return false;
    }

    // On our sound system, whichever is current: several renderers may exist at once.
    player_ = NewObject<ModulePlayer>(sound_);
    if (player_ == nullptr) {
        error = "out of memory";
        return false;
    }
    // Rounds up to whole words, e.g. 10 bytes become 3 words with two zero tail bytes; the loader
    // still gets the true size.
    image_.assign((image.size() + 3) / 4, 0);
    if (!image.empty()) std::memcpy(image_.data(), image.data(), image.size());
    if (!player_->load(reinterpret_cast<uint8_t*>(image_.data()),
                       static_cast<uint32_t>(image.size()))) {
        error = LoadFailureText(*player_);
        return false;
    }
    player_->play();
    return true;
}

void OfflineRenderer::renderRequest(uint32_t frames) {
    // In memory the request extends the recording; for a sink it reuses one request's room.
    size_t at = sink_ ? 0 : left_.size();
    if (left_.size() < at + frames) {
        left_.resize(at + frames);
        right_.resize(at + frames);
    }
    uint8_t* outputs[2] = {reinterpret_cast<uint8_t*>(left_.data() + at),
                           reinterpret_cast<uint8_t*>(right_.data() + at)};
    sound_->lock.Lock(true);
    sound_->render(outputs, frames);
    sound_->lock.Unlock();
    rendered_ += frames;
    // The sink gets the buffer starts, which is where this request was just written.
    if (sink_) sink_(left_.data(), right_.data(), frames);
}

void OfflineRenderer::render(uint64_t frames) {
    while (frames > 0) {
        // For example 10000 frames with chunks of 4096 become requests of 4096, 4096 and 1808.
        uint32_t n = frames < chunkFrames_ ? static_cast<uint32_t>(frames) : chunkFrames_;
        renderRequest(n);
        frames -= n;
    }
}

uint64_t OfflineRenderer::framesUntilTick() const {
    // Finds the rate callback keyed on the player's tickTimer; a paused callback, or one past the
    // running state, reports NoTick.
    const auto& callbacks = sound_->rateCallbacks;
    for (uint32_t i = 0; i < callbacks.count; ++i) {
        const RateCallback& callback = callbacks[i];
        if (callback.key != &player_->tickTimer) continue;
        if (callback.paused != 0 || callback.state > RateCallbackRunning) return NoTick;
        return callback.countdown;
    }
    return NoTick;
}

bool OfflineRenderer::renderPass(uint64_t limit, const std::function<void(uint64_t)>& progress) {
    uint64_t start = frames();
    uint64_t lastReport = start;
    while (frames() - start < limit) {
        // Progress comes about once per AudioChainRate frames rendered.
        if (progress && frames() - lastReport >= AudioChainRate) {
            progress(frames() - start);
            lastReport = frames();
        }
        // Requests end where the player's tick is due, so that each tick can be examined before
        // it fires: a row tick that plays order 0, row 0 anew begins the next pass, and its
        // frame is not rendered.
        uint64_t untilTick = framesUntilTick();
        if (untilTick == 0) {
            // The tick about to fire ends a row when tick + 1 reaches speed, e.g. tick 5 at speed
            // 6.
            bool rowTick = player_->tick + 1u >= player_->speed;
            if (rowTick && SongWrapsAtNextRow(*player_)) return true;
            // Renders the tick's own frame, so the countdown moves past 0 before the next look.
            renderRequest(1);
            continue;
        }
        // Bounded by the frames left, the next tick and the chunk size; with NoTick only the first
        // and last bound it.
        uint64_t n = limit - (frames() - start);
        if (n > untilTick) n = untilTick;
        if (n > chunkFrames_) n = chunkFrames_;
        renderRequest(static_cast<uint32_t>(n));
    }
    return false;
}

namespace {

// Renders what length asks for; returns whether one pass ended where the song wrapped.
bool RenderLengthOf(OfflineRenderer& renderer, RenderLength length,
                    const std::function<void(uint64_t)>& progress) {
    if (length.onePass) return renderer.renderPass(length.frames, progress);
    while (renderer.frames() < length.frames) {
        uint64_t n = length.frames - renderer.frames();
        // A fixed length is rendered in slices of AudioChainRate frames so progress is reported
        // between them.
        renderer.render(n < AudioChainRate ? n : AudioChainRate);
        if (progress) progress(renderer.frames());
    }
    return false;
}

}  // namespace

bool RenderModule(const std::vector<uint8_t>& image, const OfflineRenderSettings& settings,
                  RenderLength length, RenderedAudio& audio, std::string& error,
                  const std::function<void(uint64_t)>& progress) {
    OfflineRenderer renderer;
    if (!renderer.start(image, settings, error)) return false;
    audio.wrapped = RenderLengthOf(renderer, length, progress);
    // Copies the recorded channels out of the renderer before it is destroyed.
    audio.left = renderer.left();
    audio.right = renderer.right();
    return true;
}

bool StreamModule(const std::vector<uint8_t>& image, const OfflineRenderSettings& settings,
                  RenderLength length, const RenderSink& sink, bool& wrapped, std::string& error,
                  const std::function<void(uint64_t)>& progress) {
    OfflineRenderer renderer;
    // Set before start, so every request of this run goes to the sink.
    renderer.setSink(sink);
    if (!renderer.start(image, settings, error)) return false;
    wrapped = RenderLengthOf(renderer, length, progress);
    return true;
}

std::string LoadFailureText(const ModulePlayer& player) {
    const LoadError& failure = player.loadFailure;
    std::string text = "module rejected: ";
    const char* what = LoadCheckText(failure.check);
    text += what != nullptr ? what : "unknown reason";
    // The record part is added only for checks that have a record name.
    if (const char* record = LoadCheckRecordName(failure.check))
        text += std::string(" (") + record + " " + std::to_string(failure.record) + ")";
    text += " at offset " + std::to_string(failure.offset);
    return text;
}
