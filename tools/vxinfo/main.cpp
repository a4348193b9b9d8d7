#include <iostream>
#include <string>
#include <vector>

#include "tools/common/module_summary.h"

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    return RunModuleInfo(args, std::cout, std::cerr);
}
