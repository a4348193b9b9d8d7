/*
 * Builds the test PE file byte by byte and reads such files back. MinimalPe writes the e_lfanew
 * field, the COFF header, a 224-byte PE32 optional header and two section entries, then pads the
 * headers to 0x200 and fills the next 0x200 bytes with 0xc3. MapPeImage takes every size and
 * offset from the file it is given, so it also lays out files a test has altered. FileU16 and
 * FileU32 read through vector::at and throw on reads past the end.
 */
#include "tests/support/minimal_pe.h"

#include <algorithm>
#include <cstring>

#include "tests/support/byte_writer.h"

std::vector<uint8_t> MinimalPe() {
    Bytes f;
    f.u8('M');
    f.u8('Z');
    // 'M', 'Z' and 0x3a zeros reach offset 0x3c, where the u32 below becomes e_lfanew and points
    // at the signature.
    f.zeros(0x3a);
    f.u32(MinimalPeHeader);
    f.text("PE", 4);
    f.u16(0x14c);  // i386
    f.u16(2);      // sections
    f.zeros(12);   // time stamp, symbol table, symbol count
    f.u16(224);    // optional header size
    // Characteristics: executable image (0x0002) and 32-bit machine (0x0100).
    f.u16(0x0102);
    f.u16(0x10b);  // PE32
    f.zeros(2);
    f.u32(0x200);   // code size
    f.u32(0);       // initialised data size
    f.u32(0x80);    // uninitialised data size
    f.u32(0x1000);  // entry point
    f.u32(0x1000);  // code base
    f.u32(0x2000);  // data base
    // Image base.
    f.u32(0x400000);
    f.u32(0x1000);  // section alignment
    f.u32(0x200);   // file alignment
    // Major OS version 4; the six zeros are its minor version and the image version.
    f.u16(4);
    f.zeros(6);
    // Major subsystem version 4; the six zeros are its minor version and Win32VersionValue.
    f.u16(4);
    f.zeros(6);
    f.u32(0x3000);  // image size
    f.u32(0x200);   // headers size
    f.u32(0);       // checksum
    f.u16(3);       // console
    f.u16(0);
    // Stack reserve and commit, then heap reserve and commit.
    f.u32(0x200000);
    f.u32(0x1000);
    f.u32(0x100000);
    f.u32(0x1000);
    f.u32(0);
    f.u32(16);  // data directories
    f.zeros(16 * 8);
    f.text(".text", 8);
    f.u32(0x1f0);
    f.u32(0x1000);
    f.u32(0x200);
    f.u32(0x200);
    f.zeros(12);
    f.u32(0x60000020);
    f.text(".bss", 8);
    f.u32(0x80);
    f.u32(0x2000);
    f.zeros(20);
    f.u32(0xc0000080);
    // Pads the headers to one file block, then fills the .text block at 0x200 with 0xc3.
    f.b.resize(0x200, 0);
    f.b.resize(0x400, 0xc3);
    return f.b;
}

uint32_t FileU16(const std::vector<uint8_t>& file, size_t at) {
    return file.at(at) | file.at(at + 1) << 8;
}

uint32_t FileU32(const std::vector<uint8_t>& file, size_t at) {
    return FileU16(file, at) | FileU16(file, at + 2) << 16;
}

std::vector<uint8_t> MapPeImage(const std::vector<uint8_t>& file) {
    const uint32_t pe = FileU32(file, 0x3c);
    const uint32_t optional = pe + 24;
    // SizeOfImage at optional+56 sets the image size, zero-filled.
    std::vector<uint8_t> image(FileU32(file, optional + 56), 0);
    const uint32_t headers = FileU32(file, optional + 60);
    std::copy(file.begin(), file.begin() + headers, image.begin());
    const uint32_t table = optional + FileU16(file, pe + 20);
    for (uint32_t i = 0; i < FileU16(file, pe + 6); i++) {
        const uint32_t entry = table + 40 * i;
        // Only the smaller of virtual and raw size is copied. For .text that is min(0x1f0, 0x200)
        // = 0x1f0 bytes from 0x200 to 0x1000; .bss copies nothing and stays zero.
        const uint32_t size = std::min(FileU32(file, entry + 8), FileU32(file, entry + 16));
        const uint32_t address = FileU32(file, entry + 12), raw = FileU32(file, entry + 20);
        std::memcpy(&image.at(address), &file.at(raw), size);
    }
    return image;
}
