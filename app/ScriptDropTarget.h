// Loads a script file dropped onto the main window, as File > Load does.
// Of several files only the first is loaded, after a log line saying so.
// The frame has one, and so has each text control on it, since they would
// otherwise refuse the drop.
#ifndef QUORRIN_APP_SCRIPTDROPTARGET_H
#define QUORRIN_APP_SCRIPTDROPTARGET_H

#include <wx/dnd.h>

class CommandEnumFrame;

class ScriptDropTarget : public wxFileDropTarget
{
public:
    explicit ScriptDropTarget(CommandEnumFrame* frame);

    bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& paths) override;

private:
    CommandEnumFrame* m_frame;
};

#endif
