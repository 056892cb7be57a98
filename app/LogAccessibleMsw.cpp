// The log to Windows' MSAA, through the toolkit's wxAccessible: a read-only
// text named "Log" whose value is its whole text, each append told as a
// change of that value. What is not answered here (place, parent, focus
// events) Windows' own object for the window answers.
#include "Accessibility.h"
#include "LogTextPatternMsw.h"
#include "LogWindow.h"

#include <wx/access.h>

#if !wxUSE_ACCESSIBILITY
#error "the toolkit was built without accessibility (wxUSE_ACCESSIBILITY)"
#endif

namespace
{

class LogAccessibleMsw final : public wxAccessible
{
public:
    explicit LogAccessibleMsw(LogWindow* log) : wxAccessible(log), m_log(log) {}

    wxAccStatus GetName(int childId, wxString* name) override
    {
        if (childId != wxACC_SELF)
            return wxACC_NOT_IMPLEMENTED;
        *name = "Log";
        return wxACC_OK;
    }

    wxAccStatus GetRole(int childId, wxAccRole* role) override
    {
        if (childId != wxACC_SELF)
            return wxACC_NOT_IMPLEMENTED;
        *role = wxROLE_SYSTEM_TEXT;
        return wxACC_OK;
    }

    wxAccStatus GetState(int childId, long* state) override
    {
        if (childId != wxACC_SELF)
            return wxACC_NOT_IMPLEMENTED;
        *state = wxACC_STATE_SYSTEM_READONLY | wxACC_STATE_SYSTEM_FOCUSABLE;
        if (m_log->HasFocus())
            *state |= wxACC_STATE_SYSTEM_FOCUSED;
        if (!m_log->IsShownOnScreen())
            *state |= wxACC_STATE_SYSTEM_INVISIBLE;
        return wxACC_OK;
    }

    wxAccStatus GetValue(int childId, wxString* value) override
    {
        if (childId != wxACC_SELF)
            return wxACC_NOT_IMPLEMENTED;
        *value = m_log->GetValue();
        return wxACC_OK;
    }

    // The script line of the command the caret is on, as the margin shows it.
    wxAccStatus GetDescription(int childId, wxString* description) override
    {
        if (childId != wxACC_SELF)
            return wxACC_NOT_IMPLEMENTED;
        *description = m_log->GetCommandMargin().Describe(
            m_log->LineFromPosition(m_log->GetCurrentPos()));
        return wxACC_OK;
    }

    wxAccStatus GetChildCount(int* count) override
    {
        *count = 0;
        return wxACC_OK;
    }

private:
    LogWindow* m_log;
};

// Tells of each append and caret move, to MSAA and to UI Automation; the
// window owns the MSAA object itself.
class LogEvents final : public Accessibility
{
public:
    explicit LogEvents(LogWindow& log) : m_log(log), m_textPattern(LogTextPattern::Make(log))
    {
        m_log.SetAccessible(new LogAccessibleMsw(&m_log));
        m_log.Bind(wxEVT_TEXT, &LogEvents::OnAppended, this);
        m_log.Bind(wxEVT_STC_UPDATEUI, &LogEvents::OnUpdateUi, this);
    }

    ~LogEvents() override
    {
        m_log.Unbind(wxEVT_TEXT, &LogEvents::OnAppended, this);
        m_log.Unbind(wxEVT_STC_UPDATEUI, &LogEvents::OnUpdateUi, this);
    }

    bool AnswerGetObject(WXWPARAM wParam, WXLPARAM lParam, WXLRESULT* result) override
    {
        return m_textPattern && m_textPattern->Answer(wParam, lParam, result);
    }

private:
    void OnAppended(wxCommandEvent& event)
    {
        event.Skip();
        if (m_textPattern)
            m_textPattern->TextAppended();
        wxAccessible::NotifyEvent(wxACC_EVENT_OBJECT_VALUECHANGE, &m_log, wxOBJID_CLIENT,
                                  wxACC_SELF);
    }

    // A new caret line may have another description.
    void OnUpdateUi(wxStyledTextEvent& event)
    {
        event.Skip();
        const int caret = m_log.GetCurrentPos();
        const int anchor = m_log.GetAnchor();
        if (m_textPattern && (caret != m_caret || anchor != m_anchor))
            m_textPattern->SelectionMoved();
        m_caret = caret;
        m_anchor = anchor;
        const int line = m_log.LineFromPosition(caret);
        if (line == m_caretLine)
            return;
        m_caretLine = line;
        wxAccessible::NotifyEvent(wxACC_EVENT_OBJECT_DESCRIPTIONCHANGE, &m_log, wxOBJID_CLIENT,
                                  wxACC_SELF);
    }

    LogWindow& m_log;
    std::unique_ptr<LogTextPattern> m_textPattern;
    int m_caret = 0;
    int m_anchor = 0;
    int m_caretLine = 0;
};

} // namespace

std::unique_ptr<Accessibility> MakeLogAccessible(LogWindow& log)
{
    return std::make_unique<LogEvents>(log);
}
