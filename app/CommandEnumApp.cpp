#include "CommandEnumApp.h"

#include "CommandEnumFrame.h"
#include "CommandListText.h"
#include "DisplayText.h"
#include "ScriptDropTarget.h"

#include <wx/panel.h>

wxTextCtrl* g_logWindow = nullptr;
wxTextCtrl* g_inputControl = nullptr;

CommandEnumApp::CommandEnumApp() : m_commandCount(0), m_frame(nullptr) {}

CommandEnumApp::~CommandEnumApp() = default;

bool CommandEnumApp::OnInit()
{
    // The toolkit has set its own by now.
    InstallFileNameConversion();
    // The base class would parse the command line; this program takes none.
    m_frame = new CommandEnumFrame(this, "Tolvern - Quorrin Command Enumerator", wxPoint(20, 20),
                                   wxSize(310, 280));
    m_frame->Show(true);

    auto* panel = new wxPanel(m_frame, wxID_ANY, wxDefaultPosition, wxSize(315, 280),
                              wxTAB_TRAVERSAL | wxNO_BORDER, "panel");
    g_logWindow = new wxTextCtrl(panel, wxID_ANY, wxEmptyString, wxPoint(10, 10), wxSize(280, 160),
                                 wxTE_MULTILINE | wxTE_READONLY, wxDefaultValidator, "Log Window");
    g_inputControl = new wxTextCtrl(panel, wxID_ANY, wxEmptyString, wxPoint(10, 180),
                                    wxSize(280, 20), wxTE_PROCESS_ENTER, wxDefaultValidator,
                                    "input control");
    // GTK's text views refuse a file dropped on them; they cover most of the
    // window, so they take it for the frame.
    g_logWindow->SetDropTarget(new ScriptDropTarget(m_frame));
    g_inputControl->SetDropTarget(new ScriptDropTarget(m_frame));
    // The frame fits its only child to its client area when it is sized; it
    // was sized when shown, before the panel existed.
    m_frame->SendSizeEvent();

    *g_logWindow << "Tolvern - Quorrin Command Enumerator " << quorrin::kVersionText << "...\n";
    return true;
}
