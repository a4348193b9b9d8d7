/*
 * Computes the PE header checksum over a whole file in memory, for the caller to store at
 * checksumOffset.
 */
#include "tools/exe/pe_checksum.h"

uint32_t PeChecksum(const uint8_t* file, size_t size, size_t checksumOffset) {
    uint64_t sum = 0;
    for (size_t i = 0; i < size; i += 2) {
        if (i >= checksumOffset && i < checksumOffset + 4) continue;
        sum += file[i] | (i + 1 < size ? file[i + 1] << 8 : 0);
        sum = (sum & 0xffff) + (sum >> 16);
    }
    return static_cast<uint32_t>(sum + size);
}
