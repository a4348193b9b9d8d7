/*
 * Writes a WAV header at open, then interleaves frames into a block that is written little-endian
 * whenever it fills. finish writes the last block and, on a regular file, rewrites the header with
 * the counted data size before committing. dataBytes_ counts every frame passed to write, whatever
 * the first header said, so the final header matches the bytes written.
 */
#include "tools/common/wav_stream.h"

#include "tools/common/stereo_interleave.h"
#include "tools/common/wav_writer.h"

namespace {

constexpr uint16_t StereoChannels = 2;
// The size fields of a WAV stream whose length is not known.
constexpr uint32_t UnknownSize = 0xFFFFFFFF;

}  // namespace

bool StereoWavStream::open(const AudioOutput& output, std::string& error) {
    sampleRate_ = output.rate;
    dataBytes_ = 0;
    blockFrames_ = 0;
    if (!file_.open(output.path, error)) return false;
    // Example: 60 s at 44100 Hz is 2,646,000 frames, or 10,584,000 bytes, which fits, so the
    // header is exact.
    const uint64_t bytes = output.frames * BytesPerFrame;
    const bool exact = output.lengthKnown && bytes <= MaxWavDataBytes;
    // A regular file whose known length is too large is refused. An unknown length, or an in-place
    // destination, goes ahead with the unknown-size header.
    if (!exact && !file_.inPlace() && output.lengthKnown) {
        error = "a WAV file holds at most " + std::to_string(MaxWavDataBytes / BytesPerFrame) +
                " frames; this build writes no RF64 (it has no libsndfile)";
        return false;
    }
    const auto header = WavHeader16(exact ? static_cast<uint32_t>(bytes) : UnknownSize,
                                    StereoChannels, sampleRate_);
    file_.write(header.data(), header.size());
    return true;
}

void StereoWavStream::write(const int16_t* left, const int16_t* right, uint32_t frames) {
    while (frames > 0) {
        const uint32_t room = BlockFrames - blockFrames_;
        const uint32_t n = frames < room ? frames : room;
        InterleaveStereo16(left, right, n, block_.data() + size_t{blockFrames_} * 2);
        blockFrames_ += n;
        dataBytes_ += uint64_t{n} * BytesPerFrame;
        if (blockFrames_ == BlockFrames) flush();
        left += n;
        right += n;
        frames -= n;
    }
}

// The file holds the samples little-endian.
void StereoWavStream::flush() {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    // Swaps block_ in place; this is harmless because the block is refilled after each flush.
    for (uint32_t i = 0; i < blockFrames_ * 2; ++i)
        block_[i] = static_cast<int16_t>(__builtin_bswap16(static_cast<uint16_t>(block_[i])));
#endif
    file_.write(block_.data(), size_t{blockFrames_} * BytesPerFrame);
    blockFrames_ = 0;
}

bool StereoWavStream::finish(std::string& error) {
    flush();
    // In place there is no seeking back, so the first header stays.
    if (!file_.inPlace()) {
        // This check keeps the cast below from cutting down a size that does not fit 32 bits.
        if (dataBytes_ > MaxWavDataBytes) {
            error = "the recording is too long for a WAV file";
            return false;
        }
        const auto header =
            WavHeader16(static_cast<uint32_t>(dataBytes_), StereoChannels, sampleRate_);
        // A failed seek or write here is remembered by the ReplacingFile, so commit fails.
        file_.writeAt(0, header.data(), header.size());
    }
    return file_.commit(error);
}
