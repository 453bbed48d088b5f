// Writes a generated label file of N labels (tests/generator's realistic
// kind, the same bytes for the same N) to PATH, for bench/labeltool_bench.sh.
//   xmultilang_label_file N PATH
#include "label_generator.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: xmultilang_label_file N PATH\n");
        return 2;
    }
    const std::size_t nLabels = std::strtoul(argv[1], nullptr, 10);
    const std::string bytes = xmltest::realisticLabelFile(nLabels, 20240601 + nLabels);
    std::ofstream file(argv[2], std::ios::binary);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    file.close();
    if (!file) {
        std::fprintf(stderr, "xmultilang_label_file: %s cannot be written\n", argv[2]);
        return 1;
    }
    return 0;
}
