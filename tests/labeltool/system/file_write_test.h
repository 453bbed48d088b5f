// What the write path's tests share, and what they need to know of each
// platform (file_write_posix_test.cpp, file_write_win32_test.cpp).
#ifndef XMULTILANG_FILE_WRITE_TEST_H
#define XMULTILANG_FILE_WRITE_TEST_H

#include "system/file_write_seam.hpp"
#include "test_support.h"

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace fwtest {

// A system error as the platform's calls give it, and the texts that the
// systems have for it (one of which a message carries).
struct CSystemError {
    int m_nCode;
    std::vector<std::string> m_reasons;
};

// A full disk.
CSystemError diskFull();

// The names in a directory.
using xmltest::entriesOf;

// The write path's seam set for one scope.
class CSeamScope {
public:
    explicit CSeamScope(labeltool::CWriteSeam seam) { labeltool::setWriteSeam(std::move(seam)); }
    ~CSeamScope() { labeltool::setWriteSeam({}); }
    CSeamScope(const CSeamScope&) = delete;
    CSeamScope& operator=(const CSeamScope&) = delete;
};

}  // namespace fwtest

#endif
