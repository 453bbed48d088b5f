// labeltool init BASE -o TRANSLATION: a translation started from its base,
// every label marked new.
#include "commands/command.hpp"

#include "label_file/label_file.hpp"
#include "text/language_tag.hpp"
#include "text/unicode.hpp"

#include <memory>
#include <ostream>
#include <string>

namespace labeltool {

namespace {

// Turns a base label file into a new translation by editing what was read, not by building a file
// from scratch. setupInit registers the options, and the parsed values reach runInit through a
// shared COptions. There the base is read, each label gets its attributes and the languages are
// recorded through one CLabelEditor, and the result is written once at the end, so a failed read
// leaves the output untouched.
struct COptions {
    std::string m_base;
    std::string m_output;
    bool m_bForce = false;
    CLanguages m_languages;
};

int runInit(CInputs& inputs, const std::string& base, const std::string& output, bool bForce,
            const CLanguages& languages, std::ostream& out, std::ostream& err) {
    CLabelFile file;
    std::string error;
    CProgress progress(err, progressShown(err), "init");
    if (!file.read(inputs, base, &error, true, &progress)) return readFailure(err, file, error);
    CLabelEditor editor(file);
    for (const CLabel& label : file.labels()) {
        // Source and text start out equal under the state new; merge takes that combination to
        // mean untranslated and lets the text follow a later change of the base.
        editor.setAttribute(label, kSourceAttribute, label.m_text);
        editor.setAttribute(label, kStateAttribute, utf16Text(kStateNew));
        if (!label.m_previous.empty()) editor.removeAttribute(label, kPreviousAttribute);
    }
    recordLanguages(file, languages, editor);
    // A nonzero code skips the report, which claims success, and is returned as it came, after the
    // hint if one applies.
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
    // The options outlive this function: CLI11 stores references into them and fills them while
    // parsing, and the callback's copy of the pointer keeps them alive until then.
    const auto o = std::make_shared<COptions>();
    CLI::App* pInit = app.add_subcommand("init", "Start a translation: a copy of BASE whose every label is marked new.");
    addBase(*pInit, o->m_base);
    pInit->add_option("-o,--output", o->m_output, "the new translation (- for standard output)")->required();
    addForce(*pInit, o->m_bForce);
    addLanguages(*pInit, o->m_languages);
    pInit->footer("Each label records the base text it was made from (x-source) and its state (x-state);\n"
                  "--language and --source-language are recorded once, on the root (x-language,\n"
                  "x-source-language); the library reads none of them. An existing output is replaced\n"
                  "only with --force; with -o - the translation goes to standard output and the report to\n"
                  "standard error.\n"
                  "Exit status: 0 on success, 1 on failure, 2 for a usage error, 3 when a file cannot be read.");
    runWith(*pInit, context, [&context, o] {
        return runInit(context.m_inputs, o->m_base, o->m_output, o->m_bForce, o->m_languages, context.m_out,
                       context.m_err);
    });
}

}  // namespace labeltool
