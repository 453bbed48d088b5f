// labeltool's entry: its arguments as UTF-8 (system/paths.h); colour (with
// --color=auto) only on a terminal and never with NO_COLOR; standard input
// read as bytes; UTF-8 output shown as such on a console.
#include "labeltool.hpp"
#include "system/paths.h"
#include "system/terminal.h"

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const char* szNoColour = std::getenv("NO_COLOR");
    const bool bColour =
        (szNoColour == nullptr || *szNoColour == 0) && labeltool::isColourTerminal(stdout);
    labeltool::setBinaryInput();
    labeltool::showUtf8(std::cout, std::cerr);
    try {
        const std::vector<std::string> arguments = labeltool::commandLineArguments(argc, argv);
        std::vector<const char*> szArguments;
        for (const std::string& argument : arguments) szArguments.push_back(argument.c_str());
        const int nArguments = static_cast<int>(szArguments.size());
        szArguments.push_back(nullptr);
        const int nExit = labeltool::run(nArguments, szArguments.data(), std::cin, std::cout, std::cerr, bColour);
        std::cout.flush();
        std::cerr.flush();
        return nExit;
    } catch (const std::exception& e) {
        std::cerr << "labeltool: " << e.what() << "\n";
        return labeltool::kExitUsage;
    }
}
