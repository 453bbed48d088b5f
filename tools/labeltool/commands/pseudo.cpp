// labeltool pseudo BASE -o FILE: a pseudo-translation of a base, for testing
// the host's screens.
#include "commands/command.hpp"

#include "label_file/label_file.hpp"
#include "text/pseudo_text.hpp"

#include <memory>
#include <ostream>
#include <string>

namespace labeltool {

namespace {

// Reads one base file, replaces every non-empty label text with its pseudo form, and writes the
// edited file to the output. setupPseudo binds the command line to an options object that
// runPseudo uses once parsing is done. The steps run in order (read, edit, write, report), and a
// failed read or write returns its exit code before the report line is printed.
struct COptions {
    std::string m_base;
    std::string m_output;
    double m_fRatio = 1.3;
    bool m_bForce = false;
};

int runPseudo(CInputs& inputs, const std::string& base, const std::string& output, unsigned nRatioPercent, bool bForce,
              std::ostream& out, std::ostream& err) {
    CLabelFile file;
    std::string error;
    CProgress progress(err, progressShown(err), "pseudo");
    if (!file.read(inputs, base, &error, true, &progress)) return readFailure(err, file, error);
    CLabelEditor editor(file);
    for (const CLabel& label : file.labels()) {
        // Empty texts are left as they are, yet the report still counts them, since it gives the
        // size of the whole label list.
        if (!label.m_text.empty()) editor.setText(label, pseudoText(label.m_text, nRatioPercent));
    }
    if (const int nCode = writeOutput(out, err, output, editor.result(), outputOptions(false, bForce))) return nCode;
    reportStream(out, err, output) << output << ": " << labelCount(file.labels().size()) << " pseudo-translated from "
                                   << base << "\n";
    return kExitOk;
}

}  // namespace

void setupPseudo(CLI::App& app, CCommandContext& context) {
    // The lambda below holds a copy of this pointer, so the fields that the options are bound to
    // outlive this function.
    const auto o = std::make_shared<COptions>();
    CLI::App* pPseudo = app.add_subcommand(
        "pseudo", "Pseudo-translate a base for testing the host's screens: accented letters, brackets, growth.");
    addBase(*pPseudo, o->m_base);
    pPseudo->add_option("-o,--output", o->m_output, "the pseudo-translation (- for standard output)")->required();
    pPseudo->add_option("--ratio", o->m_fRatio, "length against the base's (default 1.3)")
        ->check(CLI::Range(1.0, 3.0));
    addForce(*pPseudo, o->m_bForce);
    pPseudo->footer("Texts never grow beyond the host's 99 UTF-16 units. An existing output is replaced only\n"
                    "with --force; with -o - the file goes to standard output and the report to standard error.\n"
                    "Exit status: 0 on success, 1 on failure, 2 for a usage error, 3 when a file cannot be read.");
    runWith(*pPseudo, context, [&context, o] {
        // Adding 0.5 rounds to the nearest percent where the cast alone would cut: 1.15 * 100
        // comes out just under 115 and would become 114.
        return runPseudo(context.m_inputs, o->m_base, o->m_output, static_cast<unsigned>(o->m_fRatio * 100 + 0.5),
                         o->m_bForce, context.m_out, context.m_err);
    });
}

}  // namespace labeltool
