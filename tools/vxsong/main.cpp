// vxsong: compiles a song source (.vxs) into a VXmu module image.
//   vxsong SONG.vxs -o SONG.vxm

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "tools/song/song_compile.h"
#include "tools/song/source_error.h"

namespace {

int Usage()
{
    std::cerr << "usage: vxsong SONG.vxs -o SONG.vxm\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string input;
    std::string output;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-o" && i + 1 < argc)
            output = argv[++i];
        else if (!arg.empty() && arg[0] != '-' && input.empty())
            input = arg;
        else
            return Usage();
    }
    if (input.empty() || output.empty())
        return Usage();

    std::ifstream in(input, std::ios::binary);
    if (!in) {
        std::cerr << "vxsong: cannot read " << input << "\n";
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();

    std::vector<uint8_t> image;
    try {
        image = CompileSongText(text.str(), input);
    } catch (const SourceError& error) {
        std::cerr << error.what() << "\n";
        return 1;
    } catch (const std::exception& error) {
        std::cerr << "vxsong: " << input << ": " << error.what() << "\n";
        return 1;
    }

    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    if (!out) {
        std::cerr << "vxsong: cannot write " << output << "\n";
        return 1;
    }
    std::cout << output << ": " << image.size() << " bytes\n";
    return 0;
}
