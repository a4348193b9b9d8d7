/*
 * Computes the factor that scales the mix buffer to output samples from amplification, output
 * width and voice count.
 */
#include "audio/output_gain.h"

float OutputGain(int8_t amplification, uint16_t bits, uint16_t voices) {
    float step = 1.0f;
    if (amplification > 0)
        step = 4.0f * static_cast<float>(amplification);
    else if (amplification < 0)
        step = 1.0f / (4.0f * static_cast<float>(-static_cast<int32_t>(amplification)));

    uint32_t divisor = voices != 0 ? voices : 1;
    // Amplification 2, 8-bit output and 4 voices: step 8 x 1/1024 = 0.0078125.
    if (bits == 8) divisor *= 256;
    return step * (1.0f / static_cast<float>(divisor));
}
