#include "CommandEnumFrame.h"

#include "AppIcons.h"
#include "CommandEnumApp.h"
#include "LogFind.h"
#include "ScriptDropTarget.h"
#include "ScriptWatcher.h"
#include "StatusBar.h"

#include <wx/accel.h>

#include <iterator>

CommandEnumFrame::CommandEnumFrame(CommandEnumApp* app, const wxString& title, const wxPoint& pos,
                                   const wxSize& size)
    : wxFrame(nullptr, wxID_ANY, title, pos, size, wxDEFAULT_FRAME_STYLE, "frame"),
      m_app(app),
      m_watcher(std::make_unique<ScriptWatcher>(*this))
{
    m_fileMenu = new wxMenu;
    m_fileMenu->Append(ID_LoadScript, "Load Quorrin", "Opens and parses quorrin file");
    m_fileMenu->Append(ID_SaveCommands, "Save Quorrin Commands",
                       "Saves the list of parsed commands");
    m_fileMenu->AppendSeparator();
    m_fileMenu->Append(ID_Quit, "E&xit\tAlt-X", "Quit this program");

    m_helpMenu = new wxMenu;
    m_helpMenu->Append(ID_About, "&About...\tCtrl-A", "Show about dialog");

    m_menuBar = new wxMenuBar;
    m_menuBar->Append(m_fileMenu, "&File");
    m_menuBar->Append(m_helpMenu, "&Help");
    SetMenuBar(m_menuBar);

    CreateStatusBar(2, 0, 0, "status_line");
    SetStatusText("No file loaded...", 0);
    SetStatusText("0 commands", 1);

    wxAcceleratorEntry keys[] = {
        {wxACCEL_NORMAL, WXK_F5, ID_ListAgain},
        {wxACCEL_CTRL, 'F', ID_Find},
        {wxACCEL_NORMAL, WXK_F3, ID_FindNext},
        {wxACCEL_SHIFT, WXK_F3, ID_FindPrevious},
    };
    SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(std::size(keys)), keys));

    SetIcons(LoadAppIcons());
    SetDropTarget(new ScriptDropTarget(this));
}

CommandEnumFrame::~CommandEnumFrame() = default;

LogFind& CommandEnumFrame::GetLogFind()
{
    if (!m_find)
        m_find = std::make_unique<LogFind>(*this, *g_logWindow);
    return *m_find;
}

wxStatusBar* CommandEnumFrame::OnCreateStatusBar(int number, long style, wxWindowID id,
                                                 const wxString& name)
{
    auto* bar = new StatusBar(this, id, style, name);
    bar->SetFieldsCount(number);
    return bar;
}
