// labeltool's entry: colour (with --color=auto) only on a terminal and never
// with NO_COLOR; standard input read as bytes.
#include "terminal.h"
#include "labeltool.hpp"

#include <cstdlib>
#include <iostream>

int main(int argc, char** argv) {
    const char* szNoColour = std::getenv("NO_COLOR");
    const bool bColour =
        (szNoColour == nullptr || *szNoColour == 0) && labeltool::isColourTerminal(stdout);
    labeltool::setBinaryInput();
    try {
        return labeltool::run(argc, argv, std::cin, std::cout, std::cerr, bColour);
    } catch (const std::exception& e) {
        std::cerr << "labeltool: " << e.what() << "\n";
        return labeltool::kExitUsage;
    }
}
