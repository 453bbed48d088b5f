// The manual page and the bash completion, read off the CLI11 apps: the
// tool's own options, then each command with its arguments, options and
// footer, in the order --help lists them.
#include "manual.hpp"

#include <cstddef>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace labeltool {

namespace {

// What an argument or an option's value is, as its type name says: one of a
// set of words, a number, or (any other text) a file.
struct CValue {
    // kNone stands for a flag, which takes no value; both the page and the completion then leave
    // the value out.
    enum EKind { kNone, kWords, kNumber, kFile } m_eKind = kNone;
    // The type name up to its first colon, kept for kWords too, though valueName prints the words
    // instead.
    std::string m_type;                  // TEXT, INT, FLOAT
    std::vector<std::string> m_words;    // for kWords
};

// Reads the kind out of CLI11's type name. For "TEXT:{always,auto,never}" the part before the
// colon gives m_type TEXT, and the 17 characters between the braces give three words. The braces
// are tested before TEXT, since such a set of words has the type TEXT as well and would otherwise
// complete as a file.
CValue valueOf(const CLI::Option& option) {
    CValue value;
    // A flag expects no items. It must leave here, or its type name would be sorted into one of
    // the value kinds below.
    if (option.get_items_expected_max() == 0) return value;
    const std::string type = option.get_type_name();
    value.m_type = type.substr(0, type.find(':'));
    const std::size_t nOpen = type.find(":{");
    // When ":{" was not found, nOpen is npos and this search finds nothing either, so the test
    // below fails on both.
    const std::size_t nClose = type.find('}', nOpen);
    if (nOpen != std::string::npos && nClose != std::string::npos) {
        value.m_eKind = CValue::kWords;
        std::stringstream words(type.substr(nOpen + 2, nClose - nOpen - 2));
        for (std::string word; std::getline(words, word, ',');) value.m_words.push_back(word);
    } else if (value.m_type == "TEXT") {
        value.m_eKind = CValue::kFile;
    } else {
        // Whatever is neither a set of words nor TEXT counts as a number, so a new type name lands
        // here and gets no completion.
        value.m_eKind = CValue::kNumber;
    }
    return value;
}

// True when more than one value may be given; the page then shows "..." and the completion goes on
// offering values for a last argument.
bool repeats(const CLI::Option& option) { return option.get_items_expected_max() > 1; }

// CLI11's nonpositional() is true for an option with at least one dashed name. One that has both
// forms is therefore listed with namedOptions and not here, and no option is in both lists.
std::vector<const CLI::Option*> positionals(const CLI::App& app) {
    return app.get_options([](const CLI::Option* p) { return !p->nonpositional(); });
}

std::vector<const CLI::Option*> namedOptions(const CLI::App& app) {
    return app.get_options([](const CLI::Option* p) { return p->nonpositional(); });
}

// CLI11 keeps the names without their dashes, so these are put back here. Short names come first,
// which is the order shown in the page's tags and in the completion's words.
std::vector<std::string> optionNames(const CLI::Option& option) {
    std::vector<std::string> names;
    for (const std::string& name : option.get_snames()) names.push_back("-" + name);
    for (const std::string& name : option.get_lnames()) names.push_back("--" + name);
    return names;
}

// Text as roff reads it: backslashes and hyphens escaped, and a line that
// would begin with a control character made plain text.
std::string roff(const std::string& text) {
    // Text must pass through here once only: a second pass would take the backslash of "\-" for
    // text and print it.
    std::string result;
    for (char c : text) {
        if (c == '\\') {
            // \e prints a backslash; a bare one would start a roff escape.
            result += "\\e";
        } else if (c == '-') {
            // \- prints a plain minus, so that an option can be searched for and copied from the
            // page as it is typed.
            result += "\\-";
        } else {
            result += c;
        }
    }
    return result;
}

std::string textLine(const std::string& text) {
    const std::string line = roff(text);
    return !line.empty() && (line[0] == '.' || line[0] == '\'') ? "\\&" + line : line;
}

// The font codes are added after the escaping, since roff() would turn their backslashes into
// text. The result is markup and must not be escaped again.
std::string bold(const std::string& text) { return "\\fB" + roff(text) + "\\fR"; }
std::string italic(const std::string& text) { return "\\fI" + roff(text) + "\\fR"; }

// An argument as a synopsis shows it: a required FILE that repeats gives FILE..., an optional one
// [FILE...]. The result already holds font codes, so callers write it out as it is.
std::string positionalName(const CLI::Option& option) {
    std::string name = italic(option.get_name());
    if (repeats(option)) name += "...";
    return option.get_required() ? name : "[" + name + "]";
}

// A set of words is shown as its alternatives, such as always|auto|never with each word in bold;
// other values show their type name in italics.
std::string valueName(const CValue& value) {
    if (value.m_eKind != CValue::kWords) return italic(value.m_type);
    std::string words;
    for (const std::string& word : value.m_words) words += (words.empty() ? "" : "|") + bold(word);
    return words;
}

// Writes one .TP entry. roff takes the line after .TP as the tag and what follows as the indented
// body, so names and value must stay together on one line, as in "-o, --out TEXT".
void writeOption(const CLI::Option& option, std::ostream& out) {
    std::string tag;
    for (const std::string& name : optionNames(option)) tag += (tag.empty() ? "" : ", ") + bold(name);
    const CValue value = valueOf(option);
    if (value.m_eKind != CValue::kNone) tag += " " + valueName(value) + (repeats(option) ? "..." : "");
    out << ".TP\n" << tag << "\n" << textLine(option.get_description());
    // These notes continue the description's line, so they need no protection against a leading
    // control character, only the escaping of the default value.
    if (option.get_required()) out << " (required)";
    if (!option.get_default_str().empty()) out << " (default: " << roff(option.get_default_str()) << ")";
    out << "\n";
}

// A footer: its lines filled as paragraphs (a line after one that ends a
// sentence starts a line of its own), its indented "  WORD  text" lines as a list.
void writeFooter(const std::string& footer, std::ostream& out) {
    if (footer.empty()) return;
    out << ".PP\n";
    std::stringstream lines(footer);
    // bList is true while the last line written belongs to a list; bBreak is true when that line
    // ended with a full stop.
    bool bList = false;
    bool bBreak = false;
    for (std::string line; std::getline(lines, line);) {
        const std::size_t nText = line.find_first_not_of(' ');
        // Blank lines are dropped and leave both flags as they were. Skipping them also ensures
        // that line.back() below has a character to read.
        if (nText == std::string::npos) continue;
        if (nText > 0) {
            // Two spaces after the word end the tag. In "  WORD  text" nText is 2 and nGap 6, so
            // the tag is the four characters WORD and the body starts at 8.
            const std::size_t nGap = line.find("  ", nText);
            if (nText <= 2 && nGap != std::string::npos) {
                out << ".TP\n" << bold(line.substr(nText, nGap - nText)) << "\n";
                line = line.substr(line.find_first_not_of(' ', nGap));
            } else {
                // An indented line that starts no entry carries on the body of the one before it;
                // its indent goes, because leading spaces would make roff break the line.
                line = line.substr(nText);
            }
            bList = true;
        } else if (bList) {
            // Ends the hanging indent of the last .TP entry; without it the paragraph after a list
            // would be set as part of that entry.
            out << ".PP\n";
            bList = false;
        } else if (bBreak) {
            out << ".br\n";
        }
        out << textLine(line) << "\n";
        bBreak = line.back() == '.';
    }
}

// Writes a command's section: a synopsis, its description, then its arguments, options and footer.
// The arguments are gone through twice, first for their names in the synopsis and then for an
// entry with their description.
void writeCommand(const CLI::App& command, std::ostream& out) {
    out << ".SS \"labeltool " << roff(command.get_name()) << "\"\n";
    out << ".B labeltool " << roff(command.get_name()) << "\n[\\fIOPTIONS\\fR]";
    for (const CLI::Option* pArgument : positionals(command)) out << " " << positionalName(*pArgument);
    out << "\n.PP\n" << textLine(command.get_description()) << "\n";
    for (const CLI::Option* pArgument : positionals(command)) {
        out << ".TP\n" << positionalName(*pArgument) << "\n" << textLine(pArgument->get_description()) << "\n";
    }
    for (const CLI::Option* pOption : namedOptions(command)) writeOption(*pOption, out);
    writeFooter(command.get_footer(), out);
}

// The words of a bash case pattern that matches any of an option's names.
std::string casePattern(const std::string& command, const CLI::Option& option) {
    // The command stands before each name, so one option name can mean different things in two
    // commands: "check:-q|check:--quiet" does not match in another. For the tool itself the
    // command is empty and the pattern starts with the colon, just as the script's
    // "$command:$word" does before a command was seen.
    std::string pattern;
    for (const std::string& name : optionNames(option)) pattern += (pattern.empty() ? "" : "|") + command + ":" + name;
    return pattern;
}

// Joins with spaces for the script's word lists and its kinds array. Bash splits both at spaces
// again, so a word must not contain one.
std::string joined(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
    return text;
}

// The page's own account of the tool, beyond the one line of its NAME (the
// --help summary) and the commands' own texts in COMMANDS.
const char* const kDescription =
    "labeltool tells whoever edits a label file, before it ships, what the host will make of it, and keeps "
    "translations in step with their base. check reports every label that will not reach the host as written; "
    "list and get show the texts as the library hands them out. init starts a translation from its base, merge "
    "brings it up to date when the base changes (filling new labels from translation memories with --memory), "
    "and diff and stats tell what is left to translate. export and "
    "import exchange a translation with translators' tools as PO or XLIFF, and export writes TMX memories; pseudo makes a pseudo-translation to "
    "try the host's screens with, and preview shows each text in the host's font at its budget.";

}  // namespace

// Writes the whole page in one pass over the app, from the header to the commands. The text comes
// from the same descriptions and footers that --help uses, so a change there reaches the page
// without an edit here.
void writeManualPage(const CLI::App& app, const std::string& version, std::ostream& out) {
    std::string summary = app.get_description();
    // The NAME line holds a phrase, not a sentence: "Checks files." would become "checks files".
    // Only an ASCII capital is lowered.
    if (!summary.empty() && summary.back() == '.') summary.pop_back();
    if (!summary.empty() && summary[0] >= 'A' && summary[0] <= 'Z') summary[0] = static_cast<char>(summary[0] - 'A' + 'a');
    // The empty filter makes CLI11 return the subcommands that are defined; without an argument
    // the call would return those found on the parsed command line.
    const std::vector<const CLI::App*> commands = app.get_subcommands({});

    // The date field of .TH stays empty, so the page changes with the texts and the version but
    // not with the day. .nh and .ad l turn off hyphenation and justified lines.
    out << ".\\\" Written by 'labeltool --manual-page' from labeltool's --help texts.\n"
        << ".TH LABELTOOL 1 \"\" \"labeltool " << roff(version) << "\" \"User Commands\"\n"
        << ".nh\n.ad l\n"
        << ".SH NAME\nlabeltool \\- " << roff(summary) << "\n"
        << ".SH SYNOPSIS\n.B labeltool\n[\\fIOPTIONS\\fR] \\fICOMMAND\\fR [\\fIARGUMENTS\\fR]\n";
    for (const CLI::App* pCommand : commands) {
        // .br starts a new output line; otherwise roff would fill all the commands' synopses into
        // one paragraph.
        out << ".br\n.B labeltool " << roff(pCommand->get_name()) << "\n[\\fIOPTIONS\\fR]";
        for (const CLI::Option* pArgument : positionals(*pCommand)) out << " " << positionalName(*pArgument);
        out << "\n";
    }
    out << ".SH DESCRIPTION\n" << textLine(kDescription) << "\n";
    writeFooter(app.get_footer(), out);
    out << ".SH OPTIONS\n";
    for (const CLI::Option* pOption : namedOptions(app)) writeOption(*pOption, out);
    out << ".SH COMMANDS\n";
    for (const CLI::App* pCommand : commands) writeCommand(*pCommand, out);
}

// Writes a bash script in pieces, with three loops over the same apps filling its three case
// statements. The fixed text between them opens and closes those statements, so the order of the
// output steps matters.
void writeBashCompletion(const CLI::App& app, std::ostream& out) {
    const std::vector<const CLI::App*> commands = app.get_subcommands({});
    std::vector<std::string> commandNames;
    for (const CLI::App* pCommand : commands) commandNames.push_back(pCommand->get_name());

    // Per command ("" for the tool itself): its options, those that take a
    // value, and its arguments' kinds.
    std::vector<std::pair<std::string, const CLI::App*>> apps{{"", &app}};
    for (const CLI::App* pCommand : commands) apps.emplace_back(pCommand->get_name(), pCommand);

    // _labeltool_reply takes one of the kinds written further down: file, words with a list, or
    // any other word, such as none, for no suggestions. This piece ends inside the first case
    // statement, right where its pattern belongs.
    out << "# bash completion for labeltool, written by 'labeltool --bash-completion' from its\n"
           "# command line: commands, options, their values and file arguments.\n"
           "_labeltool_reply() {\n"
           "    if [[ $1 == file ]]; then\n"
           "        compopt -o filenames 2>/dev/null\n"
           "        mapfile -t COMPREPLY < <(compgen -f -- \"$cur\")\n"
           "    elif [[ $1 == words ]]; then\n"
           "        mapfile -t COMPREPLY < <(compgen -W \"$2\" -- \"$cur\")\n"
           "    else\n"
           "        COMPREPLY=()\n"
           "    fi\n"
           "}\n\n"
           "_labeltool() {\n"
           "    local cur=${COMP_WORDS[COMP_CWORD]} prev= command= word skip= i\n"
           "    local -i nArgument=0\n"
           "    local -a kinds=()\n"
           "    local bRepeats=\n"
           "    (( COMP_CWORD > 0 )) && prev=${COMP_WORDS[COMP_CWORD - 1]}\n"
           "    # --option=value, which bash splits at the '='\n"
           "    if [[ $cur == = ]]; then\n"
           "        cur=\n"
           "    elif [[ $prev == = ]] && (( COMP_CWORD > 1 )); then\n"
           "        prev=${COMP_WORDS[COMP_CWORD - 2]}\n"
           "    fi\n"
           "    for ((i = 1; i < COMP_CWORD; ++i)); do\n"
           "        word=${COMP_WORDS[i]}\n"
           "        if [[ -n $skip ]]; then\n"
           "            [[ $word == = ]] || skip=\n"
           "            continue\n"
           "        fi\n"
           "        # the options that take a value, whose value is no argument\n"
           "        case \"$command:$word\" in\n"
           "            ";
    std::string valueOptions;
    for (const auto& [name, pApp] : apps) {
        for (const CLI::Option* pOption : namedOptions(*pApp)) {
            // A flag must stay out of the pattern, or the script would skip the word after it as
            // its value and miscount the arguments.
            if (valueOf(*pOption).m_eKind == CValue::kNone) continue;
            valueOptions += (valueOptions.empty() ? "" : "|") + casePattern(name, *pOption);
        }
    }
    // skip makes the loop pass over the option's value. An "=" leaves it set, so both "--out x"
    // and the split "--out", "=", "x" lose exactly their value. The first word that is left
    // becomes the command, and later ones count as arguments.
    out << valueOptions << ")\n"
           "                skip=1\n"
           "                continue ;;\n"
           "        esac\n"
           "        [[ $word == -* ]] && continue\n"
           "        if [[ -z $command ]]; then\n"
           "            command=$word\n"
           "        else\n"
           "            nArgument+=1\n"
           "        fi\n"
           "    done\n\n"
           "    # an option's value\n"
           "    case \"$command:$prev\" in\n";
    for (const auto& [name, pApp] : apps) {
        for (const CLI::Option* pOption : namedOptions(*pApp)) {
            const CValue value = valueOf(*pOption);
            if (value.m_eKind == CValue::kNone) continue;
            // Each option with a value gets an arm of its own, which answers and returns before
            // the arguments are considered.
            out << "        " << casePattern(name, *pOption) << ")\n            _labeltool_reply ";
            if (value.m_eKind == CValue::kWords) {
                out << "words \"" << joined(value.m_words) << "\"";
            } else {
                // A number has nothing to suggest, and none empties the reply instead of offering
                // file names.
                out << (value.m_eKind == CValue::kFile ? "file" : "none");
            }
            out << "\n            return ;;\n";
        }
    }
    out << "    esac\n\n"
           "    case $command in\n";
    for (const auto& [name, pApp] : apps) {
        std::vector<std::string> options;
        for (const CLI::Option* pOption : namedOptions(*pApp)) {
            for (const std::string& optionName : optionNames(*pOption)) options.push_back(optionName);
        }
        std::vector<std::string> kinds;
        bool bRepeats = false;
        for (const CLI::Option* pArgument : positionals(*pApp)) {
            // One entry for each argument, in order, so that nArgument can index the array. An
            // argument with a set of words also gets none here.
            kinds.push_back(valueOf(*pArgument).m_eKind == CValue::kFile ? "file" : "none");
            // Overwritten on each round, so what remains is whether the last argument repeats; a
            // command without arguments keeps false.
            bRepeats = repeats(*pArgument);
        }
        out << "        " << (name.empty() ? "\"\"" : name) << ")\n"
            << "            if [[ $cur == -* ]]; then\n"
            << "                _labeltool_reply words \"" << joined(options) << "\"\n"
            << "                return\n"
            << "            fi\n";
        // Before a command is typed, the word to complete is the command itself. This arm returns,
        // so the lookup in kinds at the end is reached with a command's own array.
        if (name.empty()) {
            out << "            _labeltool_reply words \"" << joined(commandNames) << "\"\n"
                << "            return ;;\n";
        } else {
            out << "            kinds=(" << joined(kinds) << ")\n";
            if (bRepeats) out << "            bRepeats=1\n";
            out << "            ;;\n";
        }
    }
    // An unknown command gets no suggestions. For a known one nArgument counts the arguments
    // before the cursor: with kinds=(file file) and a repeating last argument, 3 is brought back
    // to 1, the last entry. Without repetition the function returns. The subtraction works in a
    // plain assignment because nArgument is declared as an integer.
    out << "        *) return ;;\n"
           "    esac\n"
           "    # the argument's kind; the last argument of a command that takes many repeats\n"
           "    if (( nArgument >= ${#kinds[@]} )); then\n"
           "        [[ -n $bRepeats ]] || return\n"
           "        nArgument=${#kinds[@]}-1\n"
           "    fi\n"
           "    _labeltool_reply \"${kinds[nArgument]}\"\n"
           "}\n"
           "complete -F _labeltool labeltool\n";
}

}  // namespace labeltool
