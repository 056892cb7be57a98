// The application object: start-up, and the state that the scanner writes
// and the export and the status bar read.
#ifndef QUORRIN_APP_COMMANDENUMAPP_H
#define QUORRIN_APP_COMMANDENUMAPP_H

#include "LogWindow.h"

#include <wx/app.h>
#include <wx/cmdline.h>
#include <wx/string.h>
#include <wx/textctrl.h>

#include <string>

class CommandEnumFrame;

class CommandEnumApp : public wxApp
{
public:
    CommandEnumApp();
    ~CommandEnumApp() override;

    // Builds the window as the program always has; then, given a script on
    // the command line, loads it as File > Load would. --help and --version
    // print and end the program without a window.
    bool OnInit() override;
    void OnInitCmdLine(wxCmdLineParser& parser) override;
    bool OnCmdLineParsed(wxCmdLineParser& parser) override;
    bool OnCmdLineHelp(wxCmdLineParser& parser) override;
    bool OnCmdLineError(wxCmdLineParser& parser) override;
    int OnRun() override;

    // The options and the one argument the program takes, for the
    // toolkit's parser.
    static void DescribeCommandLine(wxCmdLineParser& parser);
    // Answers --help, --version and a usage error before the toolkit starts,
    // so that they need no display: the exit status, or -1 when the window
    // is to start.
    static int AnswerWithoutWindow(int argc, wxChar** argv);

    // The last line of defence: what still escapes an event handler becomes
    // an "ERROR>> " line in the log, and the window keeps running.
    bool OnExceptionInMainLoop() override;
    // Writes that line for the exception being handled; never throws.
    static void ReportFailure();

    // Reads and scans the script at path. 1 when the whole file was read and
    // scanned (the state then describes that script alone), 0 otherwise (the
    // state is left as it was). Reports to the log window.
    int ParseScript(wxString path);
    // Writes the header naming m_fileName and then m_commandList to path. 1
    // when the whole text was saved; 0 otherwise, with any earlier file at
    // path left as it was. Reports to the log window; changes no field.
    int SaveCommandList(wxString path);

    // File name, without folder, of the last script loaded.
    wxString m_fileName;
    // The script's bytes as collected: "COMMAND>> " + command + "\n" each.
    std::string m_commandList;
    int m_commandCount;
    CommandEnumFrame* m_frame;

private:
    // The script named on the command line, if any.
    wxString m_scriptArgument;
    // The exit status when the command line asked for no window; -1 otherwise.
    int m_exitWithoutWindow = -1;
};

wxDECLARE_APP(CommandEnumApp);

// Set once by OnInit; every part writes to the log only by appending.
extern LogWindow* g_logWindow;
extern wxTextCtrl* g_inputControl;

#endif
