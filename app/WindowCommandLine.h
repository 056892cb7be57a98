// The window's command line: -h/--help, --version and one optional SCRIPT,
// loaded once the window is up as File > Load would load it. Read once per
// run: before the toolkit starts where the program has an entry point of its
// own (so that the answers need no display), otherwise as the application
// starts.
#ifndef QUORRIN_APP_WINDOWCOMMANDLINE_H
#define QUORRIN_APP_WINDOWCOMMANDLINE_H

#include <wx/string.h>

class WindowCommandLine
{
public:
    // Reads the arguments. --help prints the usage and --version the
    // program's name and version to standard output; a usage error is named,
    // then followed by the usage, through the toolkit's message output.
    WindowCommandLine(int argc, wxChar** argv);

    // The exit status when the program is to end without a window; -1 when
    // the window is to start.
    int GetExitStatus() const { return m_exitStatus; }
    // The script to load at start; empty for none.
    const wxString& GetScript() const { return m_script; }

private:
    int m_exitStatus = -1;
    wxString m_script;
};

#endif
