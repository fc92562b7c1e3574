// drivora-save: see SaveTool.h for the commands.
#include <iostream>
#include <string>
#include <vector>

#include "SaveTool.h"
#include "platform/engine/Log.h"

int main(int argc, char** argv) {
    engine::Log::SetQuiet(true);  // the store's own diagnostics would mix with the output
    const std::vector<std::string> args(argv + 1, argv + argc);
    return savetool::Run(args, std::cin, std::cout, std::cerr);
}
