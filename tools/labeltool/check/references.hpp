// check's reading of a label text's references (&...;) and of a '<' inside
// it, as the parser reads them: each one that gives the host something else
// than the file's author meant.
#ifndef LABELTOOL_CHECK_REFERENCES_HPP
#define LABELTOOL_CHECK_REFERENCES_HPP

#include "check/findings.hpp"
#include "xml/source_text.hpp"

#include <string>

class TiXmlText;

namespace labeltool {

// The references of a label text as the parser reads them (GetEntity), and
// the '<' that ends it: each one that gives the host something else than the
// file's author meant. True when a '<' inside the text cuts it.
// The findings go to findings, about label nID whose text the host gets as
// host.
bool checkReferences(const CSource& source, const TiXmlText& text, int nID, const std::u16string& host,
                     CFindings& findings);

}  // namespace labeltool

#endif
