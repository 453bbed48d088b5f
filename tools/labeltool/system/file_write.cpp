// What the platforms' write paths share: one write at a time, the test
// seam, the temporary file's name, the messages.
#include "system/file_write_seam.hpp"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <random>
#include <thread>

namespace labeltool {

namespace {

// Writes go through writeFileAtomically, which holds a process-wide mutex while writePlatformFile
// does the work. The platform code comes back here for temporary names, stamps, refusal texts and
// injected faults. The seam is one static object shared by these functions and read without a
// lock, so it must be set while no write is running.
CWriteSeam& seam() {
    static CWriteSeam s_seam;
    return s_seam;
}

}  // namespace

namespace {

// The odd factor and the shift are both invertible, so different hashes stay different after the
// same word. The shift brings high bits down, which multiplication alone never does.
std::uint64_t mixed(std::uint64_t nHash, std::uint64_t nWord) {
    nHash ^= nWord;
    nHash *= 0x100000001B3u;
    return nHash ^ (nHash >> 29);
}

}  // namespace

void CStamping::add(const char* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        // The position comes from the running size, so a word may span two calls. With 9 bytes
        // already added, the next goes in at shift 8, whatever the host's byte order.
        const unsigned nShift = static_cast<unsigned>(m_nSize % 8) * 8;
        m_nWord |= std::uint64_t(static_cast<unsigned char>(p[i])) << nShift;
        if (++m_nSize % 8 == 0) {
            m_nHash = mixed(m_nHash, m_nWord);
            m_nWord = 0;
        }
    }
}

CReadStamp CStamping::stamp() const {
    CReadStamp stamp;
    stamp.m_nSize = m_nSize;
    // The bytes of a last part word, and the size, which tells apart files
    // that differ by trailing zero bytes.
    stamp.m_nHash = mixed(mixed(m_nHash, m_nWord), m_nSize);
    return stamp;
}

CReadStamp stampOf(std::string_view bytes) {
    CStamping stamping;
    stamping.add(bytes.data(), bytes.size());
    return stamping.stamp();
}

void pauseForTests() {
    const char* szValue = std::getenv("LABELTOOL_TEST_WRITE_PAUSE");
    if (szValue == nullptr) return;
    const std::string value = szValue;
    // The last colon splits, so the directory may itself contain colons: "C:\tmp:2" gives "C:\tmp"
    // and 2.
    const std::size_t nColon = value.rfind(':');
    if (nColon == std::string::npos || nColon == 0) return;
    const std::filesystem::path directory = value.substr(0, nColon);
    const long nWriters = std::strtol(value.c_str() + nColon + 1, nullptr, 10);
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    // Each writer leaves a marker, and the loop below counts every entry, so the directory must
    // start empty.
    std::ofstream(directory / ("writer-" + temporarySuffix(-1))) << "\n";
    // Gives up after 6000 waits of 10 ms, about a minute, and lets the write go on.
    for (int nWait = 0; nWait < 6000; ++nWait) {
        long nThere = 0;
        for (std::filesystem::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
            ++nThere;
        }
        if (nThere >= nWriters) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::string changedSinceRead() {
    return "changed since it was read (another program wrote it meanwhile); not written: run the command again on "
           "the file as it is now";
}

std::string notReadAgain() { return "cannot be written: it cannot be read again to see that it is unchanged"; }

std::string notLocked() { return "cannot be written: it cannot be locked"; }

void setWriteSeam(CWriteSeam newSeam) { seam() = std::move(newSeam); }

const CWriteSeam& writeSeam() { return seam(); }

int injectedFault(EWriteCall call) { return seam().m_fault ? seam().m_fault(call) : 0; }

std::string temporarySuffix(int nAttempt) {
    if (seam().m_name) {
        std::string chosen = seam().m_name(nAttempt);
        if (!chosen.empty()) return chosen;
    }
    // Unpredictable, so that no one can place a file in the way beforehand;
    // the exclusive creation, not the randomness, makes the name unique.
    static std::mutex s_mutex;
    static std::mt19937_64 s_generator{std::random_device{}()};
    std::uint64_t nValue = 0;
    {
        const std::lock_guard<std::mutex> lock(s_mutex);
        nValue = s_generator();
    }
    static const char kDigits[] = "0123456789abcdef";
    std::string suffix;
    // Takes the low 48 bits, lowest digit first. writerOfTail accepts exactly 12 such digits, so
    // the two must change together.
    for (int i = 0; i < 12; ++i, nValue >>= 4) suffix += kDigits[nValue & 0xF];
    return suffix;
}

std::string temporaryTail(unsigned long long nPid, int nAttempt) {
    // A chosen name carries no process number.
    if (seam().m_name) return temporarySuffix(nAttempt);
    return std::to_string(nPid) + "-" + temporarySuffix(nAttempt);
}

unsigned long long writerOfTail(const std::string& tail) {
    const std::size_t nDash = tail.find('-');
    // "4711-0123456789ab" passes, with the dash at 4 and 17 - 4 - 1 = 12 digits after it, and
    // yields 4711. Ten digits at most cannot overflow the conversion, and 0 means no writer.
    if (nDash == 0 || nDash == std::string::npos || nDash > 10 || tail.size() - nDash - 1 != 12 ||
        tail.find_first_not_of("0123456789") != nDash ||
        tail.find_first_not_of("0123456789abcdef", nDash + 1) != std::string::npos) {
        return 0;
    }
    return std::strtoull(tail.c_str(), nullptr, 10);
}

bool writeFileAtomically(const std::string& path, std::string_view bytes, const CWriteOptions& options,
                         std::string* pError, std::string* pWarning) {
    static std::mutex s_mutex;
    const std::lock_guard<std::mutex> lock(s_mutex);
    std::string warning;
    const bool bWritten = writePlatformFile(path, bytes, options, pError, &warning);
    // Warnings can be gathered before a later step fails, and they say "written", which would then
    // be untrue.
    if (!bWritten) warning.clear();
    if (pWarning != nullptr) {
        *pWarning = warning;
    } else if (!warning.empty()) {
        std::cerr << "labeltool: " << warning << "\n";
    }
    return bWritten;
}

std::string writeFailure(const std::string& path, const std::string& what, const std::string& reason) {
    return path + ": " + what + (reason.empty() ? std::string() : " (" + reason + ")");
}

}  // namespace labeltool
