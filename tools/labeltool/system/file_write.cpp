// What the platforms' write paths share: one write at a time, the test
// seam, the temporary file's name, the messages.
#include "system/file_write_seam.hpp"

#include <cstdint>
#include <iostream>
#include <mutex>
#include <random>

namespace labeltool {

namespace {

CWriteSeam& seam() {
    static CWriteSeam s_seam;
    return s_seam;
}

}  // namespace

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
    for (int i = 0; i < 12; ++i, nValue >>= 4) suffix += kDigits[nValue & 0xF];
    return suffix;
}

bool writeFileAtomically(const std::string& path, std::string_view bytes, const CWriteOptions& options,
                         std::string* pError, std::string* pWarning) {
    static std::mutex s_mutex;
    const std::lock_guard<std::mutex> lock(s_mutex);
    std::string warning;
    const bool bWritten = writePlatformFile(path, bytes, options, pError, &warning);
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
