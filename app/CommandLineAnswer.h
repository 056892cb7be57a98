// The window's answers to its command line (--help, --version, a usage
// error): printed where the command was typed, on a console as every other
// program's text; on Windows, for a window started with no console to print
// on (from Explorer or a shortcut), shown in a message box instead.
#ifndef QUORRIN_APP_COMMANDLINEANSWER_H
#define QUORRIN_APP_COMMANDLINEANSWER_H

#include <wx/msgout.h>
#include <wx/string.h>

// Shows text, ended by a line end when it lacks one: on standard output, or
// on standard error when it reports an error.
void ShowAnswer(const wxString& text, bool error);

// While it lives, what the toolkit's command-line parser reports (a usage
// error, the usage) is collected; as it goes, all of it is shown as one
// error answer.
class ParserReports : public wxMessageOutput
{
public:
    ParserReports();
    ~ParserReports() override;
    ParserReports(const ParserReports&) = delete;
    ParserReports& operator=(const ParserReports&) = delete;

    void Output(const wxString& text) override;

private:
    wxMessageOutput* m_before;
    wxString m_text;
};

#endif
