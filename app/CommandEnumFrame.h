// The main window: menus, the two-field status bar, the menu commands and
// the drop of script files.
#ifndef QUORRIN_APP_COMMANDENUMFRAME_H
#define QUORRIN_APP_COMMANDENUMFRAME_H

#include <wx/frame.h>
#include <wx/menu.h>

class CommandEnumApp;

enum
{
    ID_Quit = 1,
    ID_About = 2,
    ID_LoadScript = 3,
    ID_SaveCommands = 4,
};

class CommandEnumFrame : public wxFrame
{
public:
    CommandEnumFrame(CommandEnumApp* app, const wxString& title, const wxPoint& pos,
                     const wxSize& size);

    // Scans the script at path under the busy cursor, Load and Save disabled
    // meanwhile; on success the status bar shows its file name and command
    // count, on failure it keeps its texts. File > Load, a dropped file and
    // the command line all come here.
    void LoadScript(const wxString& path);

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
    void OnClose(wxCloseEvent& event);

    CommandEnumApp* m_app;
    wxMenuBar* m_menuBar;
    wxMenu* m_fileMenu;
    wxMenu* m_helpMenu;

    wxDECLARE_EVENT_TABLE();
};

#endif
