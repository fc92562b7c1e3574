// drivora-apng: see ApngTool.h.
#include <iostream>
#include <string>
#include <vector>

#include "ApngTool.h"

int main(int argc, char** argv) {
    // Drops the program's name, because Run expects exactly its two operands.
    const std::vector<std::string> args(argv + 1, argv + argc);
    return apngtool::Run(args, std::cout, std::cerr);
}
