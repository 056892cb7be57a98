/*
 * Builds the main window in the constructor: menus first, then a status bar that CreateStatusBar
 * obtains through OnCreateStatusBar, then the icons and the drop target.
 */
#include "CommandEnumFrame.h"

#include "AppIcons.h"
#include "ScriptDropTarget.h"
#include "StatusBar.h"

CommandEnumFrame::CommandEnumFrame(CommandEnumApp* app, const wxString& title, const wxPoint& pos,
                                   const wxSize& size)
    : wxFrame(nullptr, wxID_ANY, title, pos, size, wxDEFAULT_FRAME_STYLE, "frame"),
      m_app(app)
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
    // The frame owns the menu bar from here, and the bar its menus, so the member pointers are not
    // for deleting.
    SetMenuBar(m_menuBar);

    // Must come before the SetStatusText calls, which need the bar; style 0 leaves out the
    // toolkit's default styles, the size grip among them.
    CreateStatusBar(2, 0, 0, "status_line");
    SetStatusText("No file loaded...", 0);
    SetStatusText("0 commands", 1);

    SetIcons(LoadAppIcons());
    SetDropTarget(new ScriptDropTarget(this));
}

wxStatusBar* CommandEnumFrame::OnCreateStatusBar(int number, long style, wxWindowID id,
                                                 const wxString& name)
{
    auto* bar = new StatusBar(this, id, style, name);
    bar->SetFieldsCount(number);
    return bar;
}
