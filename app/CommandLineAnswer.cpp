/*
 * Prints an answer on the console or, on Windows without one, in a message box; ParserReports
 * gathers the toolkit's messages and hands them to ShowAnswer as one when destroyed.
 */
#include "CommandLineAnswer.h"

#include "TextOutput.h"

#include <cstdio>
#include <string_view>

#ifdef __WXMSW__
#include <windows.h>
#endif

void ShowAnswer(const wxString& text, bool error)
{
    wxString shown = text;
    if (!shown.EndsWith("\n"))
        shown += '\n';
    if (quorrin::ReachStartingConsole())
    {
        std::FILE* const stream = error ? stderr : stdout;
        const wxScopedCharBuffer utf8 = shown.utf8_str();
        static_cast<void>(quorrin::WriteText(stream, std::string_view(utf8.data(), utf8.length())));
        static_cast<void>(std::fflush(stream));
        return;
    }
#ifdef __WXMSW__
    // Before the toolkit's windows, or in place of them.
    ::MessageBoxW(nullptr, wxString(text).Trim().wc_str(), L"Quorrin Command Enumerator",
                  MB_OK | (error ? MB_ICONERROR : MB_ICONINFORMATION));
#endif
}

ParserReports::ParserReports() : m_before(wxMessageOutput::Set(this)) {}

ParserReports::~ParserReports()
{
    // Put back first, so that ShowAnswer runs with the earlier message target in place.
    wxMessageOutput::Set(m_before);
    if (!m_text.empty())
        ShowAnswer(m_text, true);
}

void ParserReports::Output(const wxString& text)
{
    m_text += text;
    // Keeps separate reports on separate lines: "a" then "b" gives "a\nb\n".
    if (!m_text.EndsWith("\n"))
        m_text += '\n';
}
