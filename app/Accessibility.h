// What makes the log and the status bar readable by assistive technology
// (screen readers, magnifiers): the log as one read-only multi-line text
// named "Log", its whole text, line by line, with its caret and selection;
// each status field as a label of its own. GTK's accessibility toolkit and
// Windows' MSAA (through the toolkit's wxAccessible) each get it in their
// own terms; the toolkit's styled text and its generic status bar bring
// none of it on GTK.
//
// Each window keeps what Make... returns for as long as it lives, and tells
// it of the changes it does not see itself.
#ifndef QUORRIN_APP_ACCESSIBILITY_H
#define QUORRIN_APP_ACCESSIBILITY_H

#include <memory>

#include <wx/defs.h>
#include <wx/string.h>

class LogWindow;
class wxStatusBar;
class wxWindow;

class Accessibility
{
public:
    virtual ~Accessibility() = default;

    // A status field's text has changed.
    virtual void FieldChanged(int field) { static_cast<void>(field); }

#ifdef __WXMSW__
    // WM_GETOBJECT, before the toolkit answers it: true, with the answer,
    // when this answers it (UI Automation's questions).
    virtual bool AnswerGetObject(WXWPARAM wParam, WXLPARAM lParam, WXLRESULT* result)
    {
        static_cast<void>(wParam);
        static_cast<void>(lParam);
        static_cast<void>(result);
        return false;
    }
#endif
};

std::unique_ptr<Accessibility> MakeLogAccessible(LogWindow& log);
std::unique_ptr<Accessibility> MakeStatusBarAccessible(wxStatusBar& bar);
// Gives a control of the toolkit's own the name assistive technology reads.
void NameForAssistiveTechnology(wxWindow& control, const wxString& name);

#endif
