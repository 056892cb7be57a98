/*
 * Searches the log from its selection and wraps around once, so repeated calls step from match to
 * match. LogFind keeps the search text and flags in m_data, which outlives the dialog: Ask fills
 * it through the dialog, while Next reuses it and falls back to Ask when the text is empty. Both
 * the dialog's buttons and Next end in Find, which calls FindInLog.
 */
#include "LogFind.h"

#include <wx/stc/stc.h>
#include <wx/utils.h>

bool FindInLog(wxStyledTextCtrl& log, const wxString& text, bool forward, int flags)
{
    if (text.empty())
        return false;
    int stcFlags = 0;
    if (flags & wxFR_MATCHCASE)
        stcFlags |= wxSTC_FIND_MATCHCASE;
    if (flags & wxFR_WHOLEWORD)
        stcFlags |= wxSTC_FIND_WHOLEWORD;
    const int length = log.GetLength();
    const int from = forward ? log.GetSelectionEnd() : log.GetSelectionStart();
    int end = 0;
    // This way to the log's end, then from its other end.
    int found = forward ? log.FindText(from, length, text, stcFlags, &end)
                        : log.FindText(from, 0, text, stcFlags, &end);
    if (found < 0)
        found = forward ? log.FindText(0, from, text, stcFlags, &end)
                        : log.FindText(length, from, text, stcFlags, &end);
    if (found < 0)
        return false;
    log.SetSelection(found, end);
    log.EnsureCaretVisible();
    return true;
}

LogFind::LogFind(wxWindow& parent, wxStyledTextCtrl& log) : m_parent(parent), m_log(log)
{
    // Forward is the direction the dialog first offers.
    m_data.SetFlags(wxFR_DOWN);
}

LogFind::~LogFind()
{
    if (m_dialog)
        m_dialog->Destroy();
}

void LogFind::Ask()
{
    if (m_dialog)
    {
        m_dialog->Raise();
        m_dialog->SetFocus();
        return;
    }
    m_dialog = new wxFindReplaceDialog(&m_parent, &m_data, "Find");
    const auto find = [this](wxFindDialogEvent&) { Find((m_data.GetFlags() & wxFR_DOWN) != 0); };
    m_dialog->Bind(wxEVT_FIND, find);
    m_dialog->Bind(wxEVT_FIND_NEXT, find);
    // Clearing the pointer makes the next Ask build a new dialog instead of raising a destroyed
    // one.
    m_dialog->Bind(wxEVT_FIND_CLOSE, [this](wxFindDialogEvent&) {
        m_dialog->Destroy();
        m_dialog = nullptr;
        m_log.SetFocus();
    });
    m_dialog->Show();
}

void LogFind::Next(bool forward)
{
    if (m_data.GetFindString().empty())
        Ask();
    else
        Find(forward);
}

void LogFind::Find(bool forward)
{
    if (!FindInLog(m_log, m_data.GetFindString(), forward, m_data.GetFlags()))
        wxBell();
}
