#pragma once

#include <cstdint>

// Sample flags.
constexpr uint32_t SampleLoop = 0x1;              // loop on
constexpr uint32_t SamplePingPong = 0x2;          // ping-pong loop (with SampleLoop)
constexpr uint32_t SampleSigned = 0x4;            // signed sample data
constexpr uint32_t SampleNotOwned = 0x80000000u;  // data belongs to someone else; never freed here

// Flag of Sample::init only: keep a private copy of the caller's data.
constexpr uint32_t SampleInitCopyData = 0x10000;

// Sample encodings.
constexpr uint32_t SampleEncodingPcm = 0;    // plain PCM
constexpr uint32_t SampleEncodingDelta = 1;  // delta-coded, running sums not yet taken

// One block of sample data: format, length, data and loop. A plain record: it is copied byte for
// byte (copies that must not own the data carry SampleNotOwned), and its owner calls release.
struct Sample {
    uint32_t flags = 0;
    uint32_t lengthBytes = 0;
    uint8_t* data = nullptr;  // frames of interleaved channel values
    uint32_t encoding = 0;
    uint16_t bits = 0;       // bits per value, 8 or 16
    uint16_t channels = 0;   // values per frame
    uint32_t rate = 0;       // default playback rate in Hz
    uint32_t loopStart = 0;  // first frame of the loop
    uint32_t loopEnd = 0;    // frame after the last frame of the loop

    // Describes the data; flags takes only SampleSigned and SampleInitCopyData into account.
    // Refuses plain PCM of widths other than 8 and 16 bits, and any description whose frame
    // is smaller than a byte; false also when a private copy cannot be allocated.
    bool init(uint32_t encoding, uint16_t bits, uint32_t rate, uint16_t channels,
              uint32_t lengthBytes, const void* data, uint32_t flags);

    // Takes the running sums of delta-coded 8- or 16-bit data in place, one value per frame.
    void decodeDelta();

    // Sets the loop (end before start); a range outside the sample is ignored, 0 and 0 clear it.
    void setLoop(uint32_t loopEnd, uint32_t loopStart, uint8_t pingPong);

    // Frees owned data and clears every field.
    void release();

    // Bytes per frame; 0 for an empty or unusable description.
    uint32_t frameBytes() const { return static_cast<uint32_t>(bits) * channels / 8; }

    // Frames of data; 0 when the frame size is 0.
    uint32_t frameCount() const {
        uint32_t size = frameBytes();
        return size != 0 ? lengthBytes / size : 0;
    }
};
