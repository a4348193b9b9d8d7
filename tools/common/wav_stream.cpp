#include "tools/common/wav_stream.h"

#include "tools/common/wav_writer.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr uint16_t StereoChannels = 2;

}  // namespace

bool StereoWavStream::open(const std::string& path, uint32_t sampleRate, std::string& error) {
    sampleRate_ = sampleRate;
    dataBytes_ = 0;
    blockFrames_ = 0;
    if (!file_.open(path, error)) return false;
    const auto header = WavHeader16(0, StereoChannels, sampleRate_);
    file_.write(header.data(), header.size());
    return true;
}

void StereoWavStream::write(const int16_t* left, const int16_t* right, uint32_t frames) {
    while (frames > 0) {
        const uint32_t room = BlockFrames - blockFrames_;
        const uint32_t n = frames < room ? frames : room;
        uint8_t* out = block_.data() + blockFrames_ * BytesPerFrame;
        uint32_t i = 0;
#if defined(__SSE2__)
        // x86 is little-endian: interleaving the 16-bit values gives the file's bytes.
        for (; i + 8 <= n; i += 8, out += 8 * BytesPerFrame) {
            const __m128i l = _mm_loadu_si128(reinterpret_cast<const __m128i*>(left + i));
            const __m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(right + i));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi16(l, r));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), _mm_unpackhi_epi16(l, r));
        }
#endif
        for (; i < n; ++i, out += BytesPerFrame) {
            const uint16_t l = static_cast<uint16_t>(left[i]);
            const uint16_t r = static_cast<uint16_t>(right[i]);
            out[0] = static_cast<uint8_t>(l);
            out[1] = static_cast<uint8_t>(l >> 8);
            out[2] = static_cast<uint8_t>(r);
            out[3] = static_cast<uint8_t>(r >> 8);
        }
        blockFrames_ += n;
        dataBytes_ += uint64_t{n} * BytesPerFrame;
        if (blockFrames_ == BlockFrames) flush();
        left += n;
        right += n;
        frames -= n;
    }
}

void StereoWavStream::flush() {
    file_.write(block_.data(), size_t{blockFrames_} * BytesPerFrame);
    blockFrames_ = 0;
}

bool StereoWavStream::finish(std::string& error) {
    if (dataBytes_ > MaxDataBytes) {
        error = "the recording is too long for a WAV file";
        return false;
    }
    flush();
    const auto header = WavHeader16(static_cast<uint32_t>(dataBytes_), StereoChannels, sampleRate_);
    file_.writeAt(0, header.data(), header.size());
    return file_.commit(error);
}
