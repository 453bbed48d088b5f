#include "test_support.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <stdexcept>

namespace xmltest {

namespace fs = std::filesystem;

CScratchDir::CScratchDir() : m_previous(fs::current_path()) {
    static std::atomic<unsigned> s_nCount{0};
    const auto nNow = std::chrono::steady_clock::now().time_since_epoch().count();
    for (int nTry = 0; nTry < 100; ++nTry) {
        fs::path candidate = fs::temp_directory_path() /
                             ("xmultilang-test-" + std::to_string(nNow) + "-" +
                              std::to_string(s_nCount++));
        if (fs::create_directory(candidate)) {
            m_path = fs::canonical(candidate);
            fs::current_path(m_path);
            return;
        }
    }
    throw std::runtime_error("no scratch directory");
}

CScratchDir::~CScratchDir() {
    std::error_code err;
    fs::current_path(m_previous, err);
    fs::remove_all(m_path, err);
}

fs::path CScratchDir::write(const fs::path& name, const std::string& bytes) const {
    const fs::path file = m_path / name;
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + file.string());
    return file;
}

std::u16string CScratchDir::labelFile() const { return (m_path / "Initial.xml").u16string(); }

std::string labelDocument(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SingleLang>\n" + body + "\n</SingleLang>\n";
}

std::string utf8(const std::u16string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

}  // namespace xmltest
