// The library's own table of a label file, for the commands that show what
// a host gets (list, get).
#ifndef LABELTOOL_LABEL_FILE_LABEL_TABLE_HPP
#define LABELTOOL_LABEL_FILE_LABEL_TABLE_HPP

#include "system/inputs.hpp"

#include "xmultilang.hpp"

#include <iosfwd>
#include <string>

namespace labeltool {

// Fills table from the bytes of file, parsed through the library's guarded
// reading. kExitUnreadable when the file cannot be read, kExitFailure when
// it gives no labels, each with its message on err; kExitOk otherwise.
int loadTable(CInputs& inputs, const std::string& file, std::ostream& err, xmultilang::CXMultiLang& table);

}  // namespace labeltool

#endif
