// PO files through gettext's own library.
#include "po.hpp"

#include <gettext-po.h>

#include <csetjmp>
#include <cstring>

namespace labeltool {

namespace {

// The library's problems, collected; on a fatal one the library must not be
// returned to, so the handler jumps back to the call that started it. Only
// the library's C frames lie between, and no object with a destructor.
struct CProblems {
    // Filled by the setjmp in readPoFile or writePoFile, and valid only until that function
    // returns.
    std::jmp_buf m_fatal;
    // The first error's text; later errors do not replace it.
    std::string m_first;
    bool m_bError = false;
};
// The callbacks get no pointer of the caller's, so they find the running call's collector here. It
// is set just around the library call, and per thread, so calls on two threads keep their problems
// apart.
thread_local CProblems* g_pProblems = nullptr;

void note(int nSeverity, const char* szFile, std::size_t nLine, const char* szText) {
    CProblems& p = *g_pProblems;
    // Warnings leave no trace. A plain error is recorded and the library goes on, so one call may
    // report several.
    if (nSeverity != PO_SEVERITY_WARNING && !p.m_bError) {
        p.m_bError = true;
        p.m_first = (szFile ? std::string(szFile) + ":" : std::string()) +
                    (szFile && nLine != static_cast<std::size_t>(-1) ? std::to_string(nLine) + ": " : std::string(" ")) +
                    (szText ? szText : "error");
        while (!p.m_first.empty() && p.m_first.back() == '\n') p.m_first.pop_back();
    }
    // Comes last, so that the text is stored and the temporary strings above are destroyed before
    // the jump.
    if (nSeverity == PO_SEVERITY_FATAL_ERROR) std::longjmp(p.m_fatal, 1);
}

void xerror(int nSeverity, po_message_t, const char* szFile, std::size_t nLine, std::size_t, int,
            const char* szText) {
    note(nSeverity, szFile, nLine, szText);
}

// For a problem reported with two messages; the first one's place and text are used, the second is
// dropped.
void xerror2(int nSeverity, po_message_t, const char* szFile, std::size_t nLine, std::size_t, int,
             const char* szText, po_message_t, const char*, std::size_t, std::size_t, int, const char*) {
    note(nSeverity, szFile, nLine, szText);
}

const po_xerror_handler kHandler = {xerror, xerror2};

std::string text(const char* sz) { return sz ? sz : ""; }

std::string joinedLines(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out += line + "\n";
    return out;
}

}  // namespace

bool writePoFile(const std::string& path, const std::vector<CPoMessage>& messages, std::string* pError) {
    po_file_t file = po_file_create();
    po_message_iterator_t it = po_message_iterator(file, nullptr);
    po_message_t header = po_message_create();
    // An empty msgid without a context is what makes a message the header, and readPoFile skips it
    // by the same test.
    po_message_set_msgid(header, "");
    po_message_set_msgstr(header, kPoHeader);
    po_message_insert(it, header);
    for (const CPoMessage& m : messages) {
        po_message_t message = po_message_create();
        po_message_set_msgctxt(message, m.m_context.c_str());
        po_message_set_msgid(message, m.m_id.c_str());
        po_message_set_msgstr(message, m.m_str.c_str());
        po_message_set_extracted_comments(message, joinedLines(m.m_comments).c_str());
        if (!m.m_file.empty()) po_message_add_filepos(message, m.m_file.c_str(), m.m_nLine);
        if (!m.m_previousId.empty()) po_message_set_prev_msgid(message, m.m_previousId.c_str());
        po_message_set_fuzzy(message, m.m_bFuzzy ? 1 : 0);
        // Once inserted the message belongs to the file, so po_file_free releases it and nothing
        // here frees it singly.
        po_message_insert(it, message);
    }
    po_message_iterator_free(it);

    CProblems problems;
    g_pProblems = &problems;
    // setjmp gives 0 at first and 1 after a fatal problem, which then passes over the write to the
    // cleanup below. file was set before setjmp and is not changed after it, so it is still valid
    // there.
    if (setjmp(problems.m_fatal) == 0) po_file_write(file, path.c_str(), &kHandler);
    g_pProblems = nullptr;
    po_file_free(file);
    if (problems.m_bError) *pError = path + ": cannot be written (" + problems.m_first + ")";
    return !problems.m_bError;
}

bool readPoFile(const std::string& path, std::vector<CPoMessage>* pMessages, std::string* pError) {
    CProblems problems;
    // Assigned between setjmp and a possible longjmp; without volatile its value would be
    // indeterminate after the jump.
    po_file_t volatile file = nullptr;
    g_pProblems = &problems;
    if (setjmp(problems.m_fatal) == 0) file = po_file_read(path.c_str(), &kHandler);
    g_pProblems = nullptr;
    // The library can return a file and still have reported errors; that file is freed and the
    // read fails.
    if (file == nullptr || problems.m_bError) {
        if (file) po_file_free(file);
        *pError = problems.m_bError ? problems.m_first : path + ": cannot be read";
        return false;
    }
    po_message_iterator_t it = po_message_iterator(file, nullptr);
    for (po_message_t message; (message = po_next_message(it)) != nullptr;) {
        if (po_message_is_obsolete(message)) continue;
        const char* szContext = po_message_msgctxt(message);
        // A null context is not an empty one: a message with a context is kept even when its msgid
        // is empty.
        if (szContext == nullptr && *po_message_msgid(message) == 0) continue;   // the header
        // On this failure the messages appended so far stay in pMessages.
        if (po_message_msgid_plural(message) != nullptr) {
            po_message_iterator_free(it);
            po_file_free(file);
            *pError = path + ": plural forms are not used for labels";
            return false;
        }
        CPoMessage m;
        m.m_context = text(szContext);
        m.m_id = text(po_message_msgid(message));
        m.m_str = text(po_message_msgstr(message));
        m.m_previousId = text(po_message_prev_msgid(message));
        m.m_bFuzzy = po_message_is_fuzzy(message) != 0;
        const std::string comments = text(po_message_extracted_comments(message));
        // For "a\nb\n" nBegin goes 0, 2, 4, and 4 is the size, so the closing line break adds no
        // empty comment.
        for (std::size_t nBegin = 0; nBegin < comments.size();) {
            std::size_t nEnd = comments.find('\n', nBegin);
            if (nEnd == std::string::npos) nEnd = comments.size();
            m.m_comments.push_back(comments.substr(nBegin, nEnd - nBegin));
            nBegin = nEnd + 1;
        }
        // Takes the first reference; further ones are ignored.
        if (po_filepos_t pos = po_message_filepos(message, 0)) {
            m.m_file = text(po_filepos_file(pos));
            m.m_nLine = po_filepos_start_line(pos);
        }
        pMessages->push_back(std::move(m));
    }
    po_message_iterator_free(it);
    po_file_free(file);
    return true;
}

}  // namespace labeltool
