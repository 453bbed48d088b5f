// labeltool init BASE -o TRANSLATION: a translation started from its base,
// every label marked new.
#include "commands/command.hpp"

#include "label_file.hpp"
#include "unicode.hpp"

#include <memory>
#include <ostream>
#include <string>

namespace labeltool {

namespace {

struct COptions {
    std::string m_base;
    std::string m_output;
    bool m_bForce = false;
};

int runInit(CInputs& inputs, const std::string& base, const std::string& output, bool bForce, std::ostream& out,
            std::ostream& err) {
    CLabelFile file;
    std::string error;
    if (!file.read(inputs, base, &error)) return readFailure(err, file, error);
    CLabelEditor editor(file);
    for (const CLabel& label : file.labels()) {
        editor.setAttribute(label, kSourceAttribute, label.m_text);
        editor.setAttribute(label, kStateAttribute, utf16Text(kStateNew));
        if (!label.m_previous.empty()) editor.removeAttribute(label, kPreviousAttribute);
    }
    if (const int nCode = writeOutput(out, err, output, editor.result(), outputOptions(false, bForce))) {
        // Most likely a translation begun before.
        if (!bForce && outputExists(output)) {
            err << "labeltool: 'labeltool merge " << base << " " << output << "' brings it up to date\n";
        }
        return nCode;
    }
    reportStream(out, err, output) << output << ": " << labelCount(file.labels().size()) << " from " << base
                                   << ", all marked new\n";
    return kExitOk;
}

}  // namespace

void setupInit(CLI::App& app, CCommandContext& context) {
    const auto o = std::make_shared<COptions>();
    CLI::App* pInit = app.add_subcommand("init", "Start a translation: a copy of BASE whose every label is marked new.");
    addBase(*pInit, o->m_base);
    pInit->add_option("-o,--output", o->m_output, "the new translation (- for standard output)")->required();
    addForce(*pInit, o->m_bForce);
    pInit->footer("Each label records the base text it was made from (x-source) and its state (x-state);\n"
                  "the library reads neither. An existing output is replaced only with --force; with -o -\n"
                  "the translation goes to standard output and the report to standard error.\n"
                  "Exit status: 0 on success, 1 on failure, 2 for a usage error.");
    runWith(*pInit, context, [&context, o] {
        return runInit(context.m_inputs, o->m_base, o->m_output, o->m_bForce, context.m_out, context.m_err);
    });
}

}  // namespace labeltool
