/*
 * Builds the library's label table from one file's bytes, fetched through the shared inputs and
 * parsed with tab size 0. A file that cannot be read ends the call before table is touched.
 */
#include "label_file/label_table.hpp"

#include "exit_status.hpp"

#include "document.hpp"
#include "label_walk.hpp"

#include <tinyxml.h>

#include <ostream>

namespace labeltool {

int loadTable(CInputs& inputs, const std::string& file, std::ostream& err, xmultilang::CXMultiLang& table) {
    const CInput& input = inputs.get(file);
    if (!input.readable()) return failUnreadable(err, input);
    TiXmlDocument doc;
    doc.SetTabSize(0);
    xmultilang::parseDocument(doc, input.m_bytes.data(), input.m_bytes.size());
    xmultilang::CFailedCheck failed;
    table.readDocument(doc, &failed);
    // Success is judged by the filled table alone, so one loaded label is enough for kExitOk.
    if (table.texts().empty()) {
        return fail(err, file + ": the library loads no labels from it ('labeltool check " + file + "' tells why)");
    }
    return kExitOk;
}

}  // namespace labeltool
