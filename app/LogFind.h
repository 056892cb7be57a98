// Finding text in the log: Ctrl+F asks for it (the toolkit's find dialog,
// which Escape closes), F3 and Shift+F3 go to the next and the previous
// match, wrapping around the log's ends. A match is shown as the log's
// selection, which screen readers follow; case is ignored unless the dialog
// says otherwise. Without a match the log stays as it was and the system's
// bell sounds.
#ifndef QUORRIN_APP_LOGFIND_H
#define QUORRIN_APP_LOGFIND_H

#include <wx/fdrepdlg.h>

class wxStyledTextCtrl;
class wxWindow;

// Selects the next (or previous) match of text after (or before) the
// selection, from the other end when there is none that way; false when
// the log holds none.
bool FindInLog(wxStyledTextCtrl& log, const wxString& text, bool forward, int flags);

class LogFind
{
public:
    LogFind(wxWindow& parent, wxStyledTextCtrl& log);
    ~LogFind();
    LogFind(const LogFind&) = delete;
    LogFind& operator=(const LogFind&) = delete;

    // Shows the dialog, or brings it forward.
    void Ask();
    // The next match, or the previous one; asks when nothing was asked yet.
    void Next(bool forward);

    wxFindReplaceDialog* Dialog() const { return m_dialog; }

private:
    void Find(bool forward);

    wxWindow& m_parent;
    wxStyledTextCtrl& m_log;
    wxFindReplaceData m_data;
    wxFindReplaceDialog* m_dialog = nullptr;
};

#endif
