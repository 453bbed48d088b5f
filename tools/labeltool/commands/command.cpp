/*
 * Supplies what the commands share: arguments declared alike, the languages a translation records,
 * and the rules for naming, reading and writing files. Failures travel one way: a helper prints
 * its message through fail() and returns an exit code, which the command passes on, while kExitOk
 * means carry on. Output goes from outputOptions to writeOutput, which serves standard output
 * itself and hands other paths to writeFile and then reportFileWrite. No state is kept here, and
 * the strings and flags bound to options belong to the caller, who must keep them alive until
 * parsing is over.
 */
#include "commands/command.hpp"

#include "label_file/label_file.hpp"
#include "text/language_tag.hpp"
#include "system/paths.h"
#include "system/terminal.h"
#include "text/unicode.hpp"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <ostream>
#include <system_error>

namespace labeltool {

void addBase(CLI::App& command, std::string& base) {
    command.add_option("BASE", base, "the original label file")->required();
}

void addBaseAndTranslation(CLI::App& command, std::string& base, std::string& translation) {
    // Positional arguments are filled in the order they are added, so BASE has to be added before
    // TRANSLATION.
    addBase(command, base);
    command.add_option("TRANSLATION", translation, "its translation")->required();
}

void addForce(CLI::App& command, bool& bForce) {
    command.add_flag("--force", bForce, "replace an existing output, a read-only one too");
}

void addLanguages(CLI::App& command, CLanguages& languages) {
    // CLI11 takes the returned text as the error message, and an empty text as a valid value.
    const CLI::Validator tag([](std::string& value) { return languageTagProblem(value); }, "BCP 47 TAG");
    command.add_option("--language", languages.m_language, "the translation's language (BCP 47: fr, fr-CA)")
        ->check(tag);
    command.add_option("--source-language", languages.m_sourceLanguage, "the base's language (BCP 47: en, en-US)")
        ->check(tag);
}

void recordLanguages(const CLabelFile& file, const CLanguages& languages, CLabelEditor& editor) {
    for (const auto& [szName, value] : {std::pair{kLanguageAttribute, languages.m_language},
                                        std::pair{kSourceLanguageAttribute, languages.m_sourceLanguage}}) {
        // A file that records fr is left unedited when fr is given, and edited when fr-CA is. An
        // empty value means the option was absent and never clears what is recorded.
        if (!value.empty() && file.rootAttribute(szName) != value) editor.setRootAttribute(szName, utf16Text(value));
    }
}

CLanguages languagesOf(const CLabelFile& file, const CLanguages& given) {
    CLanguages languages = given;
    if (languages.m_language.empty()) languages.m_language = file.rootAttribute(kLanguageAttribute);
    if (languages.m_sourceLanguage.empty()) languages.m_sourceLanguage = file.rootAttribute(kSourceLanguageAttribute);
    return languages;
}

std::string labelCount(std::size_t n) { return std::to_string(n) + (n == 1 ? " label" : " labels"); }

int standardInputOnce(std::ostream& err, const std::string& first, const std::string& second) {
    if (first != "-" || second != "-") return kExitOk;
    return fail(err, "standard input (-) can be only one of the files read", kExitUsage);
}

bool sameFile(const std::string& first, const std::string& second) {
    if (first == second) return true;
    // Two "-" have matched above, so a lone "-" here is standard input against a real path and
    // must not be looked up as a file name.
    if (first == "-" || second == "-") return false;
    std::error_code error;
    // Finds one file behind two spellings, such as a.xml and ./a.xml, or behind a link. With the
    // error_code overload, a missing file gives false instead of an exception.
    return std::filesystem::equivalent(std::filesystem::path(widePath(first)), std::filesystem::path(widePath(second)),
                                       error);
}

bool outputExists(const std::string& path) {
    std::error_code error;
    const std::filesystem::path file(widePath(path));
    // symlink_status looks at the link itself, not its target. A status that cannot be determined
    // counts as nothing there.
    return path != "-" && std::filesystem::exists(std::filesystem::symlink_status(file, error));
}

CWriteOptions outputOptions(bool bInPlace, bool bForce, const std::optional<CReadStamp>& read) {
    CWriteOptions options;
    options.m_bReplaceExisting = bInPlace || bForce;
    options.m_bForce = bForce;
    // The stamp is passed on only for a file written in place. With bForce alone, an existing
    // output is replaced and read is ignored.
    if (bInPlace) options.m_read = read;
    return options;
}

std::ostream& reportStream(std::ostream& out, std::ostream& err, const std::string& output) {
    return output == "-" ? err : out;
}

int writeOutput(std::ostream& out, std::ostream& err, const std::string& path, const std::string& bytes,
                const CWriteOptions& options) {
    if (path == "-") {
        // The real standard output carries the bytes as they are (on
        // Windows it translates line ends unless switched to binary).
        if (&out == &std::cout) {
            // Text already buffered has to leave before the mode changes, or it would go out under
            // the new one.
            std::cout.flush();
            setBinaryOutput();
        }
        // Cleared so that an error left by some earlier call is not reported as the reason. It is
        // copied right after the failure, before building the message can change it.
        errno = 0;
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (out) return kExitOk;
        const int nError = errno;
        return fail(err, std::string("standard output: cannot be written") +
                             (nError != 0 ? std::string(" (") + std::strerror(nError) + ")" : std::string()));
    }
    return reportFileWrite(err, writeFile(path, bytes, options));
}

CFileWrite writeFile(const std::string& path, const std::string& bytes, const CWriteOptions& options) {
    CFileWrite write;
    write.m_bWritten = writeFileAtomically(path, bytes, options, &write.m_error, &write.m_warning);
    return write;
}

int reportFileWrite(std::ostream& err, const CFileWrite& write) {
    // A failed write reports its error alone, and a warning is told only for a file that was
    // written.
    if (!write.m_bWritten) return fail(err, write.m_error);
    if (!write.m_warning.empty()) err << "labeltool: " << write.m_warning << "\n";
    return kExitOk;
}

int readFailure(std::ostream& err, const CLabelFile& file, const std::string& message) {
    return fail(err, message, file.unreadable() ? kExitUnreadable : kExitFailure);
}

}  // namespace labeltool
