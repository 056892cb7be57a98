// The main window: menus and the two-field status bar.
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

    CommandEnumApp* m_app;
    wxMenuBar* m_menuBar;
    wxMenu* m_fileMenu;
    wxMenu* m_helpMenu;
};

#endif
