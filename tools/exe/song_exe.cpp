/*
 * Adds a song to a Windows program stub as a new PE section, and reads it back. MakeSongExe parses
 * the stub's headers with ReadPeLayout and finds where the existing sections end, both in the file
 * and in memory. It places the data built by SongSectionData after them and patches the section
 * count, data size, image size and checksum. ExtractSongModule finds that section by name and
 * unpacks the banner and module from it.
 */
#include "tools/exe/song_exe.h"

#include <algorithm>
#include <cstring>

#include "frame/song_section.h"
#include "memory/unpack.h"
#include "tools/common/pack.h"
#include "tools/exe/pe_checksum.h"

namespace {

constexpr size_t SectionEntrySize = 40;

// Little-endian reads and writes on a byte vector; the caller must already have checked the
// bounds.
uint32_t Read16(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8;
}

uint32_t Read32(const std::vector<uint8_t>& b, size_t at) {
    return Read16(b, at) | Read16(b, at + 2) << 16;
}

void Write16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}

void Write32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    Write16(b, at, v & 0xffff);
    Write16(b, at + 2, v >> 16);
}

// Rounds up to a multiple of alignment, so AlignUp(1000, 512) is 1024; alignment must be nonzero.
uint64_t AlignUp(uint64_t value, uint32_t alignment) {
    return (value + alignment - 1) / alignment * alignment;
}

bool IsPowerOfTwo(uint32_t v) {
    return v != 0 && (v & (v - 1)) == 0;
}

// Where the headers of a PE image lie, after checks that every header read lies in the file.
struct PeLayout {
    size_t pe = 0;            // the "PE\0\0" signature
    size_t optional = 0;      // the optional header
    size_t sectionTable = 0;  // the first section header
    uint32_t sectionCount = 0;
    uint32_t sectionAlignment = 0;
    uint32_t fileAlignment = 0;
    uint32_t headersSize = 0;

    // Section header i starts 40 bytes after header i - 1; with i equal to sectionCount it gives
    // the first byte past the table.
    size_t section(uint32_t i) const { return sectionTable + i * SectionEntrySize; }
    // Offsets of fields within the optional header; they are the same for both accepted optional
    // header magics.
    size_t checksum() const { return optional + 64; }
    size_t imageSize() const { return optional + 56; }
    size_t initialisedDataSize() const { return optional + 8; }
};

// Leaves the general message in error for a file that is not a PE image, and a sharper one when
// the headers are found but inconsistent.
bool ReadPeLayout(const std::vector<uint8_t>& file, PeLayout& pe, std::string& error) {
    error = "not a Windows executable";
    if (file.size() < 0x40 || file[0] != 'M' || file[1] != 'Z') return false;
    pe.pe = Read32(file, 0x3c);
    // Requires the 24-byte file header and 96 bytes of optional header to fit, which covers every
    // optional header field read here and later, up to the checksum at +64.
    if (pe.pe > file.size() || file.size() - pe.pe < 24 + 96 ||
        std::memcmp(&file[pe.pe], "PE\0\0", 4) != 0)
        return false;
    pe.optional = pe.pe + 24;
    const uint32_t magic = Read16(file, pe.optional);
    if (magic != 0x10b && magic != 0x20b) return false;
    pe.sectionCount = Read16(file, pe.pe + 6);
    // The section table follows the optional header, whose size is stored at +20 in the file
    // header.
    pe.sectionTable = pe.optional + Read16(file, pe.pe + 20);
    pe.sectionAlignment = Read32(file, pe.optional + 32);
    pe.fileAlignment = Read32(file, pe.optional + 36);
    pe.headersSize = Read32(file, pe.optional + 60);
    // AlignUp divides by these alignments, so a zero must be rejected here.
    if (pe.section(pe.sectionCount) > file.size() || !IsPowerOfTwo(pe.fileAlignment) ||
        !IsPowerOfTwo(pe.sectionAlignment)) {
        error = "a damaged Windows executable";
        return false;
    }
    return true;
}

bool IsSongSection(const std::vector<uint8_t>& file, size_t entry) {
    return std::memcmp(&file[entry], SongSectionName, sizeof SongSectionName) == 0;
}

std::vector<uint8_t> SongSectionData(const std::vector<uint8_t>& module,
                                     const std::string& banner) {
    // The section holds four little-endian words (magic, unpacked size, packed size, banner
    // length), then the banner bytes, then the packed module.
    const std::vector<uint8_t> packed = Pack(module.data(), module.size());
    std::vector<uint8_t> data(sizeof(SongSectionHeader));
    Write32(data, 0, SongSectionMagic);
    Write32(data, 4, static_cast<uint32_t>(module.size()));
    Write32(data, 8, static_cast<uint32_t>(packed.size()));
    Write32(data, 12, static_cast<uint32_t>(banner.size()));
    data.insert(data.end(), banner.begin(), banner.end());
    data.insert(data.end(), packed.begin(), packed.end());
    return data;
}

}  // namespace

bool MakeSongExe(const std::vector<uint8_t>& stub, const std::vector<uint8_t>& module,
                 const std::string& banner, std::vector<uint8_t>& exe, std::string& error) {
    if (module.size() > MaxExeModuleSize) {
        error = "the module is larger than an exe can carry (" + std::to_string(MaxExeModuleSize) +
                " bytes)";
        return false;
    }
    PeLayout pe;
    if (!ReadPeLayout(stub, pe, error)) {
        error = "the program stub is " + error;
        return false;
    }
    // The new section header takes the place after the last one, which must be free space in
    // the headers, before any section's data.
    uint64_t rawEnd = 0, virtualEnd = 0, firstRaw = pe.headersSize;
    for (uint32_t i = 0; i < pe.sectionCount; i++) {
        const size_t entry = pe.section(i);
        if (IsSongSection(stub, entry)) {
            error = "the program stub already carries a song";
            return false;
        }
        const uint32_t rawSize = Read32(stub, entry + 16), raw = Read32(stub, entry + 20);
        const uint32_t virtualSize = Read32(stub, entry + 8), address = Read32(stub, entry + 12);
        // A section with no file data takes no file space, but it still claims address space
        // below.
        if (rawSize > 0) {
            rawEnd = std::max<uint64_t>(rawEnd, uint64_t{raw} + rawSize);
            firstRaw = std::min<uint64_t>(firstRaw, raw);
        }
        virtualEnd =
            std::max<uint64_t>(virtualEnd, uint64_t{address} + std::max(virtualSize, rawSize));
    }
    const size_t newEntry = pe.section(pe.sectionCount);
    // A rawEnd beyond the stub would make the copy below read past it.
    if (newEntry + SectionEntrySize > firstRaw || rawEnd > stub.size()) {
        error = "the program stub has no room for one more section";
        return false;
    }

    const std::vector<uint8_t> data = SongSectionData(module, banner);
    // The file offset, file size and address are each aligned. With rawEnd 0x3A10 and a file
    // alignment of 0x200, the data goes at 0x3C00, and 5000 bytes of data take 0x1400 in the file.
    const uint64_t raw = AlignUp(rawEnd, pe.fileAlignment);
    const uint64_t rawSize = AlignUp(data.size(), pe.fileAlignment);
    const uint64_t address = AlignUp(virtualEnd, pe.sectionAlignment);
    const uint64_t imageSize = AlignUp(address + data.size(), pe.sectionAlignment);
    if (imageSize > 0x7fffffff) {
        error = "the exe would be larger than Windows loads";
        return false;
    }

    // Copying only up to rawEnd drops any bytes after the last section, which is why the symbol
    // table fields are zeroed below.
    exe.assign(stub.begin(), stub.begin() + static_cast<std::ptrdiff_t>(rawEnd));
    exe.resize(raw, 0);
    exe.insert(exe.end(), data.begin(), data.end());
    // Pads the section with zeros to its aligned raw size.
    exe.resize(raw + rawSize, 0);

    std::fill(exe.begin() + newEntry, exe.begin() + newEntry + SectionEntrySize, 0);
    std::memcpy(&exe[newEntry], SongSectionName, sizeof SongSectionName);
    // The virtual size is the exact data length, unlike the padded raw size; ExtractSongModule
    // relies on this by taking the smaller of the two.
    Write32(exe, newEntry + 8, static_cast<uint32_t>(data.size()));
    Write32(exe, newEntry + 12, static_cast<uint32_t>(address));
    Write32(exe, newEntry + 16, static_cast<uint32_t>(rawSize));
    Write32(exe, newEntry + 20, static_cast<uint32_t>(raw));
    Write32(exe, newEntry + 36, 0x40000040);  // initialised data, readable
    Write16(exe, pe.pe + 6, pe.sectionCount + 1);
    // No symbol table: anything after the sections is left out.
    Write32(exe, pe.pe + 12, 0);
    Write32(exe, pe.pe + 16, 0);
    // Adds the new section's raw size to the total of initialised data.
    Write32(exe, pe.initialisedDataSize(),
            Read32(exe, pe.initialisedDataSize()) + static_cast<uint32_t>(rawSize));
    Write32(exe, pe.imageSize(), static_cast<uint32_t>(imageSize));
    // Must come last, since the checksum covers every other byte of the finished file.
    Write32(exe, pe.checksum(), PeChecksum(exe.data(), exe.size(), pe.checksum()));
    return true;
}

bool ExtractSongModule(const std::vector<uint8_t>& exe, std::vector<uint8_t>& module,
                       std::string& banner, std::string& error) {
    PeLayout pe;
    if (!ReadPeLayout(exe, pe, error)) return false;
    for (uint32_t i = 0; i < pe.sectionCount; i++) {
        const size_t entry = pe.section(i);
        if (!IsSongSection(exe, entry)) continue;
        const uint64_t raw = Read32(exe, entry + 20);
        // The smaller of the virtual and raw sizes is the data length without the file padding.
        const uint64_t size = std::min(Read32(exe, entry + 8), Read32(exe, entry + 16));
        error = "its song section is damaged";
        // Both checks come before the copy, so a truncated section, or one too small for its
        // header, is rejected.
        if (raw + size > exe.size() || size < sizeof(SongSectionHeader)) return false;
        const std::vector<uint8_t> data(exe.begin() + static_cast<std::ptrdiff_t>(raw),
                                        exe.begin() + static_cast<std::ptrdiff_t>(raw + size));
        const uint32_t imageSize = Read32(data, 4), packedSize = Read32(data, 8);
        const uint64_t bannerLength = Read32(data, 12);
        const uint64_t room = size - sizeof(SongSectionHeader);
        // bannerLength is 64-bit, so its sum with packedSize cannot wrap around.
        if (Read32(data, 0) != SongSectionMagic || imageSize > MaxExeModuleSize ||
            bannerLength + packedSize > room)
            return false;
        const uint8_t* bannerStart = data.data() + sizeof(SongSectionHeader);
        banner.assign(bannerStart, bannerStart + bannerLength);
        module.assign(imageSize, 0);
        // The packed module follows the banner directly and unpacks into a buffer sized by the
        // recorded unpacked length.
        if (!Unpack(bannerStart + bannerLength, packedSize, module.data(), imageSize)) {
            error = "its packed song is damaged";
            return false;
        }
        return true;
    }
    error = "not made by vxexe: it carries no song";
    return false;
}
