// labeltool check: everything about a label file's bytes that does not
// reach the host as written, as findings (check/findings.hpp).
#ifndef LABELTOOL_CHECK_LABEL_CHECK_HPP
#define LABELTOOL_CHECK_LABEL_CHECK_HPP

#include "check/findings.hpp"
#include "xml/well_formed.h"

#include <cstddef>
#include <functional>
#include <string>

namespace labeltool {

struct CInput;
struct CParsedBytes;
class CProgress;

// From how many label elements on a check takes the texts of the second
// half on a thread of their own, beside the rest: the findings are the same
// either way.
inline constexpr std::size_t kCheckInPartsFrom = 20000;

// The check of a file's bytes, parsed only through the library's guarded
// reading. nInPartsFrom: as kCheckInPartsFrom (for the tests, which compare).
CCheckResult checkLabelBytes(const std::string& bytes, std::size_t nInPartsFrom = kCheckInPartsFrom);

// The same for bytes already parsed that way (CParsedBytes of
// label_file/read_back.hpp, as an edit's read-back leaves them), so that
// they are not parsed again.
// pProgress, when given, shows the labels as they are checked, as labels of
// what. wellFormed, when given, gives wellFormedness(bytes) as it is reached
// elsewhere (on another thread, beside the parse): the check asks for it
// once it needs it.
CCheckResult checkParsedLabelBytes(const std::string& bytes, const CParsedBytes& parsed,
                                   CProgress* pProgress = nullptr, const std::string& what = std::string(),
                                   const std::function<CWellFormedness()>& wellFormed = {});

// The check of an input as read: an unreadable one gives one finding,
// "cannot be read: REASON".
CCheckResult checkInput(const CInput& input);

// The same for the file at szPath (narrow, as the parser opens it), read once.
CCheckResult checkLabelFile(const std::string& szPath);

}  // namespace labeltool

#endif
