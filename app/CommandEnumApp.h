// The application object: start-up, the window's state (ScanState), and the
// scan and the export as its operations.
#ifndef QUORRIN_APP_COMMANDENUMAPP_H
#define QUORRIN_APP_COMMANDENUMAPP_H

#include "LogWindow.h"
#include "ScanState.h"
#include "WindowCommandLine.h"

#include <wx/app.h>
#include <wx/string.h>
#include <wx/textctrl.h>

#include <optional>

class CommandEnumFrame;

class CommandEnumApp : public wxApp
{
public:
    // Reads the command line itself when it starts.
    CommandEnumApp();
    // With the command line read before the toolkit started.
    explicit CommandEnumApp(const WindowCommandLine& commandLine);
    ~CommandEnumApp() override;

    // Builds the window as the program always has; then, given a script on
    // the command line, loads it as File > Load would. --help and --version
    // print and end the program without a window.
    bool OnInit() override;
    int OnRun() override;
    // Waits for the work of a load that the window closed during.
    int OnExit() override;

    // The last line of defence: what still escapes an event handler becomes
    // an "ERROR>> " line in the log, and the window keeps running.
    bool OnExceptionInMainLoop() override;
    // Writes that line for the exception being handled; never throws.
    static void LogEscapedFailure();

    // Reads and scans the script at path. 1 when the whole file was read and
    // scanned (the state then describes that script alone), 0 otherwise (the
    // state is left as it was). Reports to the log window.
    int ParseScript(wxString path);
    // Writes the header naming the state's file name and then its command
    // list to path. 1 when the whole text was saved; 0 otherwise, with any
    // earlier file at path left as it was. Reports to the log window; changes
    // no state.
    int SaveCommandList(wxString path);

    const ScanState& GetState() const { return m_state; }
    // Null until OnInit has built the window.
    CommandEnumFrame* GetFrame() const { return m_frame; }
    LogWindow* GetLogWindow() const;
    wxTextCtrl* GetInputControl() const;

private:
    // Tests set up a state without a load.
    friend struct AppStateForTests;

    ScanState m_state;
    CommandEnumFrame* m_frame = nullptr;
    // Unset until read, when the toolkit's entry point started the program.
    std::optional<WindowCommandLine> m_commandLine;
};

wxDECLARE_APP(CommandEnumApp);

// Set once by OnInit; every part writes to the log only by appending.
extern LogWindow* g_logWindow;
extern wxTextCtrl* g_inputControl;

#endif
