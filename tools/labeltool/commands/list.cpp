// labeltool list FILE: every label as the library stores it.
#include "commands/command.hpp"

#include "label_file/label_table.hpp"
#include "text/unicode.hpp"

#include "xmultilang.hpp"

#include <memory>
#include <ostream>
#include <string>

namespace labeltool {

namespace {

// Loads a label file through xmultilang's own table and prints its entries, escaped so that a line
// break in a text can't split the tab-separated row; a nonzero code from loadTable ends the run
// before any row is printed.
int runList(CCommandContext& c, const std::string& file) {
    xmultilang::CXMultiLang table;
    if (const int nCode = loadTable(c.m_inputs, file, c.m_err, table)) return nCode;
    for (const auto& [nID, text] : table.texts()) c.m_out << nID << "\t" << escapedText(text) << "\n";
    return kExitOk;
}

}  // namespace

void setupList(CLI::App& app, CCommandContext& context) {
    // Shared with the callback, since CLI11 writes the parsed path through this reference only
    // after setupList has returned.
    const auto file = std::make_shared<std::string>();
    CLI::App* pList = app.add_subcommand(
        "list", "Print every label as the library stores it: ID<TAB>text, by ascending ID, control "
                "characters escaped.");
    pList->add_option("FILE", *file, "label file")->required();
    pList->footer("Exit status: 0 when the file gives labels, 1 when it gives none, 2 for a usage error, "
                  "3 when it cannot be read.");
    runWith(*pList, context, [&context, file] { return runList(context, *file); });
}

}  // namespace labeltool
