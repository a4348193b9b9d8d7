// Build helper (compiled for the build machine): moves a Windows executable's PE headers up over
// the DOS stub program, right behind the 64-byte DOS header. The linker puts them at offset 128;
// with five sections they then end past 512 bytes and take a second 512-byte file block. Behind
// the DOS header they fit in one, and every section's bytes move 512 bytes down the file. Section
// addresses in memory stay as they are; only file offsets (of the sections and of the symbol table
// of an unstripped image) and the checksum change. The headers keep room behind the section table
// for one more section header, the song section that vxexe adds: where they would fill their last
// block exactly, they keep one block more.
//   compact_headers FILE.exe      rewrites FILE.exe in place; leaves it alone when the headers
//   already stand behind the DOS header
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "tools/exe/pe_checksum.h"

namespace {

constexpr uint32_t DosHeaderSize = 64;
constexpr uint32_t LfanewOffset = 0x3C;  // the DOS header field that holds the PE header's offset
constexpr uint32_t FileHeaderSize = 20;
constexpr uint32_t SectionHeaderSize = 40;
// Offsets in the optional header (the same for 32- and 64-bit images).
constexpr uint32_t FileAlignmentOffset = 36;
constexpr uint32_t SizeOfHeadersOffset = 60;
constexpr uint32_t CheckSumOffset = 64;
// Data directories whose entries hold file offsets rather than addresses: certificates and debug.
constexpr uint32_t SecurityDirectory = 4;
constexpr uint32_t DebugDirectory = 6;
constexpr uint32_t PointerToRawDataOffset = 20;  // in a section header
// In the file header: the file offset of the COFF symbol table (0 in a stripped image), which lies
// behind the sections, its string table right after it.
constexpr uint32_t PointerToSymbolTableOffset = 8;

uint32_t Get16(const std::vector<uint8_t>& f, uint32_t at) {
    return f[at] | f[at + 1] << 8;
}
uint32_t Get32(const std::vector<uint8_t>& f, uint32_t at) {
    return Get16(f, at) | Get16(f, at + 2) << 16;
}
void Put32(std::vector<uint8_t>& f, uint32_t at, uint32_t v) {
    for (int i = 0; i < 4; i++) f[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

int Fail(const char* path, const char* why) {
    std::fprintf(stderr, "compact_headers: %s: %s\n", path, why);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: compact_headers FILE.exe\n");
        return 2;
    }
    const char* path = argv[1];
    std::vector<uint8_t> f;
    {
        std::ifstream in(path, std::ios::binary);
        f.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (!in.eof() && !in) return Fail(path, "cannot read it");
    }
    if (f.size() < DosHeaderSize || f[0] != 'M' || f[1] != 'Z') return Fail(path, "no DOS header");
    const uint32_t pe = Get32(f, LfanewOffset);
    if (pe < DosHeaderSize || pe > f.size() - 4 - FileHeaderSize ||
        std::memcmp(&f[pe], "PE\0\0", 4) != 0)
        return Fail(path, "no PE header");
    const uint32_t sections = Get16(f, pe + 4 + 2);
    const uint32_t optionalSize = Get16(f, pe + 4 + 16);
    const uint32_t optional = pe + 4 + FileHeaderSize;
    const uint32_t headersEnd = optional + optionalSize + sections * SectionHeaderSize;
    if (optionalSize < CheckSumOffset + 4 || headersEnd > f.size())
        return Fail(path, "headers run past the end of the file");
    const uint32_t fileAlignment = Get32(f, optional + FileAlignmentOffset);
    const uint32_t sizeOfHeaders = Get32(f, optional + SizeOfHeadersOffset);
    if (fileAlignment == 0 || sizeOfHeaders > f.size())
        return Fail(path, "bad file alignment or header size");

    const uint32_t headersLength = headersEnd - pe;
    const uint32_t newSizeOfHeaders =
        (DosHeaderSize + headersLength + SectionHeaderSize + fileAlignment - 1) / fileAlignment *
        fileAlignment;
    if (newSizeOfHeaders > sizeOfHeaders || pe == DosHeaderSize) return 0;
    // Directories that point at file offsets would need moving too; the program has none.
    const bool is64 = Get16(f, optional) == 0x20B;
    const uint32_t directories = optional + (is64 ? 112 : 96);
    for (uint32_t d : {SecurityDirectory, DebugDirectory}) {
        if (directories + 8 * d + 8 <= optional + optionalSize && Get32(f, directories + 8 * d + 4))
            return Fail(path, "has a certificate or debug directory");
    }

    const uint32_t shift = sizeOfHeaders - newSizeOfHeaders;
    const uint32_t table = optional + optionalSize;
    for (uint32_t s = 0; s < sections; s++) {
        const uint32_t field = table + s * SectionHeaderSize + PointerToRawDataOffset;
        const uint32_t raw = Get32(f, field);
        if (raw != 0) {
            if (raw < sizeOfHeaders) return Fail(path, "a section starts inside the headers");
            Put32(f, field, raw - shift);
        }
    }
    const uint32_t symbolTableField = pe + 4 + PointerToSymbolTableOffset;
    const uint32_t symbolTable = Get32(f, symbolTableField);
    if (symbolTable != 0) {
        if (symbolTable < sizeOfHeaders)
            return Fail(path, "the symbol table starts inside the headers");
        Put32(f, symbolTableField, symbolTable - shift);
    }
    Put32(f, optional + SizeOfHeadersOffset, newSizeOfHeaders);

    std::vector<uint8_t> out(f.begin(), f.begin() + DosHeaderSize);
    Put32(out, LfanewOffset, DosHeaderSize);
    out.insert(out.end(), f.begin() + pe, f.begin() + headersEnd);
    out.resize(newSizeOfHeaders, 0);
    out.insert(out.end(), f.begin() + sizeOfHeaders, f.end());
    const uint32_t checkSumAt = DosHeaderSize + (optional - pe) + CheckSumOffset;
    Put32(out, checkSumAt, PeChecksum(out.data(), out.size(), checkSumAt));

    std::ofstream outFile(path, std::ios::binary | std::ios::trunc);
    outFile.write(reinterpret_cast<const char*>(out.data()),
                  static_cast<std::streamsize>(out.size()));
    if (!outFile) return Fail(path, "cannot write it");
    return 0;
}
