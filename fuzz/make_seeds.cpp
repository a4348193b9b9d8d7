// Writes the seed modules of the loader fuzz target into the directory given as argument.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/common/module_writer.h"

namespace {

PatternCell NoteCell(uint16_t instrument, uint8_t note, uint8_t effect = 0, uint8_t param = 0)
{
    PatternCell cell = {};
    cell.instrument = instrument;
    cell.note = note;
    cell.effect1 = effect;
    cell.param1 = param;
    return cell;
}

ModuleContent Small(bool packed)
{
    ModuleContent content;
    content.packed = packed;
    content.channelCount = 2;
    content.patterns = {ModulePattern::Empty(4, 2), ModulePattern::Empty(2, 2)};
    content.patterns[0].cell(0, 0, 2) = NoteCell(1, 49);
    content.patterns[1].cell(1, 1, 2) = NoteCell(1, 61, 0x0F, 3);
    content.orders = {0, 1};
    content.instruments = {InstrumentForSample(0)};
    content.samples = {ModuleSample::Pcm8({0, 10, 20, 30, -30, -20}, 8363)};
    return content;
}

ModuleContent Rich(bool packed)
{
    ModuleContent content;
    content.packed = packed;
    content.songFlags = LinearMode | CentredPanningCommand | EndMarkerSkipped;
    content.memoryMaskA = 0x01FFFFFF;
    content.memoryMaskB = 0x7FF;
    content.instrumentFlags = InstrumentReplaysNote;
    content.channelCount = 3;
    content.channelDefaults = {-64, 0, 127};
    content.patterns = {ModulePattern::Empty(3, 3), ModulePattern::Empty(5, 3), ModulePattern::Empty(255, 3)};
    content.patterns[0].cell(0, 0, 3) = NoteCell(1, 49, 0x80 | 3, 0x20);
    content.patterns[0].cell(2, 2, 3) = NoteCell(2, 255);
    content.patterns[1].cell(0, 1, 3) = NoteCell(2, 61);
    content.patterns[2].cell(254, 2, 3) = NoteCell(1, 1, 1, 0x37);
    content.orders = {0, 1, OrderSkip, 2, OrderEnd, 0};
    Instrument first = InstrumentForSample(0);
    first.envelopeFlags = 0x3F;
    first.volumeEnvelopePoints[0] = {0, 0};
    first.volumeEnvelopePoints[1] = {4, 255};
    first.volumePointCount = 2;
    first.volumeSustainPoint = 1;
    first.panningEnvelopePoints[1] = {8, -64};
    first.panningPointCount = 2;
    first.panningLoopEnd = 1;
    first.fadeOut = 0x400;
    Instrument second = InstrumentForSample(1);
    for (uint32_t n = 60; n < InstrumentMapNotes; ++n)
        second.sampleMap[n] = 2;
    second.sampleMap[0] = 3;
    content.instruments = {first, second};
    ModuleSample delta8 = ModuleSample::Pcm8({10, 15, 10, -128, 127, 0}, 8363);
    delta8.deltaCoded = true;
    ModuleSample delta16 = ModuleSample::Pcm16({1000, -1000, 32767, -32768, 5}, 22050);
    delta16.deltaCoded = true;
    delta16.loop = true;
    delta16.pingPong = true;
    delta16.loopStart = 1;
    delta16.loopEnd = 4;
    ModuleSample copied = ModuleSample::Pcm8({1, 2, 3}, 44100);
    copied.copyData = true;
    copied.loop = true;
    copied.loopEnd = 3;
    ModuleSample stereo = ModuleSample::Pcm16({1, 2, 3, 4}, 48000);
    stereo.channels = 2;
    stereo.deltaCoded = true;
    content.samples = {delta8, delta16, copied, ModuleSample::Empty(), stereo};
    return content;
}

bool Write(const std::string& directory, const std::string& name, const ModuleContent& content)
{
    const std::vector<uint8_t> image = BuildModuleImage(content);
    const std::string path = directory + "/" + name + ".vxm";
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(image.data(), 1, image.size(), file) == image.size();
    return std::fclose(file) == 0 && written;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds DIRECTORY\n");
        return 2;
    }
    ModuleContent empty = Small(true);
    for (ModulePattern& pattern : empty.patterns)
        pattern = ModulePattern::Empty(pattern.rows, empty.channelCount);
    const bool ok = Write(argv[1], "small_packed", Small(true)) && Write(argv[1], "small_raw", Small(false)) &&
                    Write(argv[1], "rich_packed", Rich(true)) && Write(argv[1], "rich_raw", Rich(false)) &&
                    Write(argv[1], "no_runs", empty);
    if (!ok) {
        std::fprintf(stderr, "make_seeds: cannot write into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
