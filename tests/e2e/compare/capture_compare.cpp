// capture_compare: checks a capture of the program's output against the offline render of the
// same song.
//   capture_compare REFERENCE.wav CAPTURE.raw MIN_SECONDS
// CAPTURE.raw is 16-bit little-endian stereo at 44100 Hz. Both start with silence of their own
// length; after it, every captured frame must equal the reference frame at the same offset, except
// for stretches of silence that the sound server inserted where it ran dry: those are skipped,
// counted and allowed up to a tenth of the compared capture. At least MIN_SECONDS of the reference
// must be matched; MIN_SECONDS "all" asks for the whole reference up to its last sound. Exit status
// 0 when the capture passes, 1 when it does not, 2 on bad input.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr uint32_t Rate = 44100;
constexpr double MaxInsertedShare = 0.10;

struct Frame {
    int16_t left;
    int16_t right;
    bool operator==(const Frame& other) const { return left == other.left && right == other.right; }
    bool silent() const { return left == 0 && right == 0; }
};

bool ReadBytes(const char* path, std::vector<uint8_t>& bytes) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return true;
}

uint32_t Read32(const uint8_t* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint16_t Read16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

std::vector<Frame> Frames(const uint8_t* data, size_t bytes) {
    std::vector<Frame> frames(bytes / 4);
    for (size_t i = 0; i < frames.size(); ++i) {
        frames[i].left = static_cast<int16_t>(Read16(data + 4 * i));
        frames[i].right = static_cast<int16_t>(Read16(data + 4 * i + 2));
    }
    return frames;
}

// The data chunk of a 16-bit stereo PCM WAV file at 44100 Hz.
bool ReadWav(const std::vector<uint8_t>& bytes, std::vector<Frame>& frames, std::string& error) {
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        error = "not a RIFF WAVE file";
        return false;
    }
    bool formatSeen = false;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const uint8_t* chunk = bytes.data() + at;
        size_t size = Read32(chunk + 4);
        size_t body = at + 8;
        if (size > bytes.size() - body) size = bytes.size() - body;
        if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16) {
            const uint8_t* f = chunk + 8;
            if (Read16(f) != 1 || Read16(f + 2) != 2 || Read32(f + 4) != Rate ||
                Read16(f + 14) != 16) {
                error = "not 16-bit stereo PCM at 44100 Hz";
                return false;
            }
            formatSeen = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!formatSeen) {
                error = "data chunk before the format chunk";
                return false;
            }
            frames = Frames(chunk + 8, size);
            return true;
        }
        at = body + size + (size & 1);
    }
    error = "no data chunk";
    return false;
}

size_t FirstSound(const std::vector<Frame>& frames) {
    size_t i = 0;
    while (i < frames.size() && frames[i].silent()) ++i;
    return i;
}

size_t EndOfSound(const std::vector<Frame>& frames) {
    size_t end = frames.size();
    while (end > 0 && frames[end - 1].silent()) --end;
    return end;
}

double Seconds(size_t frames) {
    return static_cast<double>(frames) / Rate;
}

// Looks for the captured frames from c in the reference up to a second before or after r: audio
// from earlier means a range was played again (the output thread was late), from later means
// audio was lost.
void ExplainMismatch(const std::vector<Frame>& capture, size_t c, size_t captureEnd,
                     const std::vector<Frame>& reference, size_t r) {
    constexpr size_t Probe = 64;
    if (captureEnd - c < Probe) return;
    size_t from = r > Rate ? r - Rate : 0;
    size_t to = r + Rate < reference.size() - Probe ? r + Rate : reference.size() - Probe;
    for (size_t k = from; k < to; ++k) {
        if (!std::equal(capture.begin() + c, capture.begin() + c + Probe, reference.begin() + k))
            continue;
        if (k < r) {
            std::printf(
                "the capture plays reference audio from %zu frames earlier again: a range was "
                "played twice\n",
                r - k);
        } else {
            std::printf(
                "the capture continues with reference audio %zu frames later: audio was lost\n",
                k - r);
        }
        return;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: capture_compare REFERENCE.wav CAPTURE.raw MIN_SECONDS\n");
        return 2;
    }
    std::vector<uint8_t> referenceBytes, captureBytes;
    if (!ReadBytes(argv[1], referenceBytes) || !ReadBytes(argv[2], captureBytes)) {
        std::fprintf(stderr, "capture_compare: cannot read %s or %s\n", argv[1], argv[2]);
        return 2;
    }
    std::vector<Frame> reference;
    std::string error;
    if (!ReadWav(referenceBytes, reference, error)) {
        std::fprintf(stderr, "capture_compare: %s: %s\n", argv[1], error.c_str());
        return 2;
    }
    std::vector<Frame> capture = Frames(captureBytes.data(), captureBytes.size());
    const bool whole = std::strcmp(argv[3], "all") == 0;
    double minSeconds = whole ? 0 : std::atof(argv[3]);

    size_t r = FirstSound(reference);
    size_t c = FirstSound(capture);
    // The capture ends when the program is stopped; the silence after that is no underrun.
    size_t captureEnd = EndOfSound(capture);
    std::printf(
        "capture: %.2f s, sound from %.3f s to %.3f s; reference: %.2f s, sound from %.3f s\n",
        Seconds(capture.size()), Seconds(c), Seconds(captureEnd), Seconds(reference.size()),
        Seconds(r));
    if (c >= captureEnd) {
        std::printf("FAIL: the capture holds no sound\n");
        return 1;
    }
    size_t compareStart = c;
    size_t matched = 0, inserted = 0, stretches = 0;
    bool inStretch = false;
    while (c < captureEnd && r < reference.size()) {
        if (capture[c] == reference[r]) {
            ++matched;
            ++c;
            ++r;
            inStretch = false;
        } else if (capture[c].silent()) {
            ++inserted;
            ++c;
            if (!inStretch) ++stretches;
            inStretch = true;
        } else {
            std::printf(
                "FAIL: capture frame %zu (%d, %d) differs from reference frame %zu (%d, %d) after "
                "%.3f s "
                "matched\n",
                c, capture[c].left, capture[c].right, r, reference[r].left, reference[r].right,
                Seconds(matched));
            ExplainMismatch(capture, c, captureEnd, reference, r);
            return 1;
        }
    }
    size_t compared = c - compareStart;
    double share = compared > 0 ? static_cast<double>(inserted) / compared : 0;
    std::printf(
        "matched %.3f s of the reference exactly; inserted silence: %zu frames in %zu stretches "
        "(%.2f%% of %.3f s compared)\n",
        Seconds(matched), inserted, stretches, 100 * share, Seconds(compared));
    if (c < captureEnd)
        std::printf("note: the reference ended %.3f s before the capture\n",
                    Seconds(captureEnd - c));
    if (whole && r < EndOfSound(reference)) {
        std::printf("FAIL: the capture ended %.3f s before the reference's last sound\n",
                    Seconds(EndOfSound(reference) - r));
        return 1;
    }
    if (Seconds(matched) < minSeconds) {
        std::printf("FAIL: fewer than %.1f s matched\n", minSeconds);
        return 1;
    }
    if (share > MaxInsertedShare) {
        std::printf("FAIL: inserted silence above %.0f%% of the capture\n", 100 * MaxInsertedShare);
        return 1;
    }
    std::printf("PASS\n");
    return 0;
}
