#include "commands/command.hpp"

namespace labeltool {

void addBase(CLI::App& command, std::string& base) {
    command.add_option("BASE", base, "the original label file")->required();
}

void addBaseAndTranslation(CLI::App& command, std::string& base, std::string& translation) {
    addBase(command, base);
    command.add_option("TRANSLATION", translation, "its translation")->required();
}

std::string labelCount(std::size_t n) { return std::to_string(n) + (n == 1 ? " label" : " labels"); }

}  // namespace labeltool
