/*
 * Gathers the frames from write into one interleaved block and hands each full block to
 * libsndfile, which encodes it into the descriptor of a ReplacingFile. finish sends the rest of
 * the block and closes the encoder so the headers get their final sizes, and only then commits the
 * file. If the encoder takes fewer frames than it was given, or fails to close, the ReplacingFile
 * is marked failed, so commit reports an error and removes the temporary file.
 */
#include "tools/common/sndfile/sound_file_stream.h"

#include <sndfile.h>

#include "tools/common/stereo_interleave.h"

namespace {

constexpr int StereoChannels = 2;

// Combines libsndfile's container with its encoding: 16-bit PCM for WAV, RF64 and FLAC, Vorbis for
// Ogg, Layer III for MPEG.
int SoundFileFormat(AudioFileFormat format) {
    switch (format) {
        case AudioFileFormat::Wav:
            return SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        case AudioFileFormat::Rf64:
            return SF_FORMAT_RF64 | SF_FORMAT_PCM_16;
        case AudioFileFormat::Flac:
            return SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
        case AudioFileFormat::Ogg:
            return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
        case AudioFileFormat::Mp3:
            return SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    }
    return 0;
}

}  // namespace

SoundFileStream::~SoundFileStream() {
    close();
}

bool SoundFileStream::open(const std::string& path, AudioFileFormat format, uint32_t rate,
                           std::string& error) {
    close();
    // Reset so that reopening starts with an empty block and no earlier failure.
    blockFrames_ = 0;
    failed_ = false;
    if (!file_.open(path, error)) return false;
    SF_INFO info{};
    info.samplerate = static_cast<int>(rate);
    info.channels = StereoChannels;
    info.format = SoundFileFormat(format);
    // The descriptor stays the ReplacingFile's, which closes it.
    sound_ = sf_open_fd(fileno(file_.stream()), SFM_WRITE, &info, SF_FALSE);
    if (sound_ == nullptr) {
        error = std::string("cannot write ") + AudioFileFormatName(format) + " to " +
                (path == "-" ? std::string("standard output") : path) + ": " + sf_strerror(nullptr);
        return false;
    }
    return true;
}

void SoundFileStream::write(const int16_t* left, const int16_t* right, uint32_t frames) {
    while (frames > 0) {
        // Example: with 65000 frames gathered and 1000 given, 536 fill the block, which is
        // flushed, and the other 464 start the next block.
        const uint32_t room = BlockFrames - blockFrames_;
        const uint32_t n = frames < room ? frames : room;
        InterleaveStereo16(left, right, n, block_.data() + size_t{blockFrames_} * 2);
        blockFrames_ += n;
        if (blockFrames_ == BlockFrames) flush();
        left += n;
        right += n;
        frames -= n;
    }
}

void SoundFileStream::flush() {
    if (sound_ != nullptr && blockFrames_ > 0 &&
        sf_writef_short(sound_, block_.data(), blockFrames_) != sf_count_t{blockFrames_})
        failed_ = true;
    // The block is emptied even when the encoder failed; failed_ stays set until finish reports
    // it.
    blockFrames_ = 0;
}

// Ends the encoding (the headers get their final sizes); false when that fails.
bool SoundFileStream::close() {
    if (sound_ == nullptr) return true;
    const bool closed = sf_close(sound_) == 0;
    // Clearing sound_ means the destructor's close after finish does nothing and returns true.
    sound_ = nullptr;
    return closed;
}

bool SoundFileStream::finish(std::string& error) {
    flush();
    // The encoder is closed before commit so its final header sizes are in the file before it is
    // renamed into place.
    if (!close() || failed_) file_.markFailed();
    return file_.commit(error);
}
