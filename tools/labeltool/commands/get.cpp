// labeltool get FILE ID: one label's text exactly as Initial_XML hands it
// to a host.
#include "commands/command.hpp"

#include "label_file/label_table.hpp"
#include "text/unicode.hpp"

#include "label_format.h"
#include "xmultilang.hpp"

#include <memory>
#include <ostream>
#include <string>

namespace labeltool {

namespace {

struct COptions {
    std::string m_file;
    int m_nID = 0;
};

int runGet(CCommandContext& c, const COptions& options) {
    const std::string& file = options.m_file;
    const int nID = options.m_nID;
    xmultilang::CXMultiLang table;
    if (const int nCode = loadTable(c.m_inputs, file, c.m_err, table)) return nCode;
    // Asked before the lookup so that an ID the file lacks and an ID with an empty text get
    // different messages. Both end through the same fail call.
    if (table.texts().count(nID) == 0) return fail(c.m_err, file + ": label ID " + std::to_string(nID) + " is not defined");
    // The lookup of the exported function, into a buffer of its size.
    char16_t wzText[xmultilang::kOutCapacity];
    table.getText(nID, wzText, xmultilang::kOutCapacity);
    // An empty text is a failure and prints nothing on standard output, so a script never takes a
    // blank line for a label.
    if (wzText[0] == 0) return fail(c.m_err, file + ": label ID " + std::to_string(nID) + " has an empty text");
    // Prints what the buffer holds rather than the table's own text, so a text the lookup shortens
    // is shown as the host would get it.
    c.m_out << utf8Text(wzText) << "\n";
    return kExitOk;
}

}  // namespace

void setupGet(CLI::App& app, CCommandContext& context) {
    const auto options = std::make_shared<COptions>();
    CLI::App* pGet = app.add_subcommand(
        "get", "Print the text of one label exactly as Initial_XML hands it to a host (at most 99 "
               "UTF-16 units).");
    pGet->add_option("FILE", options->m_file, "label file")->required();
    pGet->add_option("ID", options->m_nID, "label ID, a signed 32-bit integer")->required();
    pGet->footer("Exit status: 0 when the text is non-empty, 1 when it is empty or the ID is not "
                 "defined, 2 for a usage error, 3 when the file cannot be read.");
    // The callback holds its own share of the options, which keeps them alive after setupGet
    // returns, until the parsed values are used.
    runWith(*pGet, context, [&context, options] { return runGet(context, *options); });
}

}  // namespace labeltool
