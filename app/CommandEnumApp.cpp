#include "CommandEnumApp.h"

#include "Accessibility.h"
#include "CommandEnumFrame.h"
#include "CommandListText.h"
#include "DisplayText.h"
#include "LoadInProgress.h"
#include "OpenInEditor.h"
#include "ScriptDropTarget.h"
#include "WindowLayout.h"

#include <wx/panel.h>

#include <cstdio>
#include <exception>
#include <new>
#include <string>

LogWindow* g_logWindow = nullptr;
wxTextCtrl* g_inputControl = nullptr;

CommandEnumApp::CommandEnumApp() = default;

CommandEnumApp::CommandEnumApp(const WindowCommandLine& commandLine) : m_commandLine(commandLine) {}

CommandEnumApp::~CommandEnumApp() = default;

bool CommandEnumApp::OnInit()
{
    // The toolkit has set its own by now.
    InstallFileNameConversion();
    // Unless the program's own entry point read it before the toolkit started.
    if (!m_commandLine)
        m_commandLine.emplace(argc, argv);
    if (m_commandLine->GetExitStatus() >= 0)
        return true;

    // The layout is in device-independent pixels, so that it keeps its
    // proportions on a display of any resolution (where the toolkit scales
    // itself, as GTK does, these are the pixels given).
    m_frame = new CommandEnumFrame(this, "Tolvern - Quorrin Command Enumerator",
                                   wxWindow::FromDIP(wxPoint(20, 20), nullptr),
                                   wxWindow::FromDIP(wxSize(310, 280), nullptr));
    m_frame->Show(true);

    auto* panel = new wxPanel(m_frame, wxID_ANY, wxDefaultPosition,
                              m_frame->FromDIP(wxSize(315, 280)), wxTAB_TRAVERSAL | wxNO_BORDER,
                              "panel");
    g_logWindow = new LogWindow(panel, wxID_ANY, panel->FromDIP(wxPoint(10, 10)),
                                panel->FromDIP(wxSize(280, 160)), "Log Window");
    g_inputControl = new wxTextCtrl(
        panel, wxID_ANY, wxEmptyString, panel->FromDIP(wxPoint(10, 180)),
        panel->FromDIP(wxSize(280, 20)), wxTE_PROCESS_ENTER, wxDefaultValidator, "input control");
    // The text controls would refuse a file dropped on them (the log takes
    // only text); they cover most of the window, so they take it for the frame.
    g_logWindow->SetDropTarget(new ScriptDropTarget(m_frame));
    g_inputControl->SetDropTarget(new ScriptDropTarget(m_frame));
    BindOpenInEditor(*g_logWindow);
    NameForAssistiveTechnology(*g_inputControl, "Input");
    // The frame fits its only child to its client area when it is sized; it
    // was sized when shown, before the panel existed.
    m_frame->SendSizeEvent();
    LayOutControls(*m_frame, *panel, *g_logWindow, *g_inputControl);

    *g_logWindow << "Tolvern - Quorrin Command Enumerator " << quorrin::kVersionText << "...\n";
    // Once the event loop runs, as a choice in File > Load would come.
    if (!m_commandLine->GetScript().empty())
        CallAfter([this] {
            // Called outside the handlers that the toolkit guards.
            try
            {
                m_frame->LoadScript(m_commandLine->GetScript());
            }
            catch (...)
            {
                LogEscapedFailure();
            }
        });
    return true;
}

int CommandEnumApp::OnRun()
{
    const int status = m_commandLine ? m_commandLine->GetExitStatus() : -1;
    return status >= 0 ? status : wxApp::OnRun();
}

int CommandEnumApp::OnExit()
{
    LoadInProgress::JoinUnwatched();
    return wxApp::OnExit();
}

LogWindow* CommandEnumApp::GetLogWindow() const
{
    return g_logWindow;
}

wxTextCtrl* CommandEnumApp::GetInputControl() const
{
    return g_inputControl;
}

bool CommandEnumApp::OnExceptionInMainLoop()
{
    LogEscapedFailure();
    return true;
}

void CommandEnumApp::LogEscapedFailure()
{
    std::string line = "ERROR>> Unexpected failure;\n";
    try
    {
        if (const std::exception_ptr failure = std::current_exception())
            std::rethrow_exception(failure);
    }
    catch (const std::bad_alloc&)
    {
        line = "ERROR>> Not enough memory;\n";
    }
    catch (const std::exception& failure)
    {
        try
        {
            line = std::string("ERROR>> Unexpected failure (") + failure.what() + ");\n";
        }
        catch (...)
        {
        }
    }
    catch (...)
    {
    }
    try
    {
        if (g_logWindow)
        {
            *g_logWindow << wxString::FromUTF8(line.data(), line.size());
            return;
        }
    }
    catch (...)
    {
    }
    // Not even the log could take it.
    static_cast<void>(std::fputs(line.c_str(), stderr));
}
