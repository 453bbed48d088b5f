/*
 * Builds scratch label files for the tests and reads back what they leave on disk. Constructing
 * the directory object moves the whole process into a new folder, write() fills it, and the
 * destructor goes back and deletes it, so two such objects must end in the reverse order of their
 * creation. The other functions keep no state: they assemble label XML or text, or query and
 * change one path.
 */
#include "test_support.h"

#include "utf8_text.hpp"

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
        // The counter keeps names apart when two objects are made within one clock tick.
        fs::path candidate = fs::temp_directory_path() /
                             ("xmultilang-test-" + std::to_string(nNow) + "-" +
                              std::to_string(s_nCount++));
        // False means the name is already taken, so the next count is tried; other failures throw.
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
    // The process has to leave the directory first, since Windows refuses to remove a current
    // directory. The error codes keep the destructor from throwing.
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

std::string utf8(const std::u16string& text) { return xmultilang::utf8FromUtf16(text); }

std::string printable(const std::map<int, std::u16string>& texts) {
    std::string out;
    for (const auto& [nID, text] : texts) out += std::to_string(nID) + "=\"" + utf8(text) + "\"\n";
    return out;
}

std::string repeat(const std::string& unit, std::size_t n) {
    std::string out;
    out.reserve(unit.size() * n);
    for (std::size_t i = 0; i < n; ++i) out += unit;
    return out;
}

std::string labelsAtDepth(std::size_t nDepth) {
    return "<SingleLang>\n<Lang id=\"1\">deep</Lang>\n" + repeat("<a>\n", nDepth - 2) + "<Lang id=\"2\">x</Lang>\n" +
           repeat("</a>\n", nDepth - 2) + "</SingleLang>\n";
}

std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::set<std::string> entriesOf(const fs::path& directory) {
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

bool isReadOnly(const fs::path& file) {
    return (fs::status(file).permissions() & fs::perms::owner_write) == fs::perms::none;
}

void makeReadOnly(const fs::path& file) {
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
}

}  // namespace xmltest
