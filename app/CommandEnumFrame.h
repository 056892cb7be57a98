// The main window: menus, the two-field status bar, the menu commands and
// the drop of script files.
#ifndef QUORRIN_APP_COMMANDENUMFRAME_H
#define QUORRIN_APP_COMMANDENUMFRAME_H

#include <wx/frame.h>
#include <wx/menu.h>

#include <memory>

class CommandEnumApp;
class LogFind;
class ScriptWatcher;

enum
{
    ID_Quit = 1,
    ID_About = 2,
    ID_LoadScript = 3,
    ID_SaveCommands = 4,
    // Keys without menu items: F5, Ctrl+F, F3, Shift+F3.
    ID_ListAgain = 5,
    ID_Find = 6,
    ID_FindNext = 7,
    ID_FindPrevious = 8,
};

class CommandEnumFrame : public wxFrame
{
public:
    CommandEnumFrame(CommandEnumApp* app, const wxString& title, const wxPoint& pos,
                     const wxSize& size);
    ~CommandEnumFrame() override;

    // Scans the script at path under the busy cursor, Load and Save disabled
    // meanwhile; on success the status bar shows its file name and command
    // count, on failure it keeps its texts. File > Load, a dropped file and
    // the command line all come here, and so does a listing again of the
    // script when it changes on disk (ScriptWatcher), which a load starts.
    void LoadScript(const wxString& path);

    // Finding in the log (Ctrl+F, F3, Shift+F3); made at its first use.
    LogFind& GetLogFind();

protected:
    // The status bar that assistive technology can read.
    wxStatusBar* OnCreateStatusBar(int number, long style, wxWindowID id,
                                   const wxString& name) override;

private:
    void EnableLoadAndSave(bool enable);

    void OnLoadScript(wxCommandEvent& event);
    void OnSaveCommands(wxCommandEvent& event);
    void OnAbout(wxCommandEvent& event);
    void OnQuit(wxCommandEvent& event);
    void OnListAgain(wxCommandEvent& event);
    void OnFind(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);

    CommandEnumApp* m_app;
    wxMenuBar* m_menuBar;
    wxMenu* m_fileMenu;
    wxMenu* m_helpMenu;
    std::unique_ptr<ScriptWatcher> m_watcher;
    std::unique_ptr<LogFind> m_find;

    wxDECLARE_EVENT_TABLE();
};

#endif
