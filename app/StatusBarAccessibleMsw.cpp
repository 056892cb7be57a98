// The status bar to Windows' MSAA, through the toolkit's wxAccessible: a
// status bar whose children are its fields, each a text named by what it
// shows and placed where it is drawn; a new text is told as a change of
// that field's name.
#include "Accessibility.h"

#include <wx/access.h>

#if !wxUSE_ACCESSIBILITY
#error "the toolkit was built without accessibility (wxUSE_ACCESSIBILITY)"
#endif
#include <wx/statusbr.h>

namespace
{

class StatusBarAccessibleMsw final : public wxAccessible
{
public:
    explicit StatusBarAccessibleMsw(wxStatusBar* bar) : wxAccessible(bar), m_bar(bar) {}

    wxAccStatus GetChildCount(int* count) override
    {
        *count = m_bar->GetFieldsCount();
        return wxACC_OK;
    }

    // The fields are simple elements, 1 for the first.
    wxAccStatus GetChild(int childId, wxAccessible** child) override
    {
        if (childId < wxACC_SELF || childId > m_bar->GetFieldsCount())
            return wxACC_INVALID_ARG;
        *child = childId == wxACC_SELF ? this : nullptr;
        return wxACC_OK;
    }

    wxAccStatus GetName(int childId, wxString* name) override
    {
        if (childId == wxACC_SELF)
            return wxACC_NOT_IMPLEMENTED;
        if (childId > m_bar->GetFieldsCount())
            return wxACC_INVALID_ARG;
        *name = m_bar->GetStatusText(childId - 1);
        return wxACC_OK;
    }

    wxAccStatus GetRole(int childId, wxAccRole* role) override
    {
        *role = childId == wxACC_SELF ? wxROLE_SYSTEM_STATUSBAR : wxROLE_SYSTEM_STATICTEXT;
        return wxACC_OK;
    }

    wxAccStatus GetState(int childId, long* state) override
    {
        if (childId == wxACC_SELF)
            return wxACC_NOT_IMPLEMENTED;
        *state = wxACC_STATE_SYSTEM_READONLY;
        return wxACC_OK;
    }

    wxAccStatus GetLocation(wxRect& rect, int elementId) override
    {
        if (elementId == wxACC_SELF)
            return wxACC_NOT_IMPLEMENTED;
        wxRect field;
        if (elementId > m_bar->GetFieldsCount() || !m_bar->GetFieldRect(elementId - 1, field))
            return wxACC_INVALID_ARG;
        rect = wxRect(m_bar->ClientToScreen(field.GetTopLeft()), field.GetSize());
        return wxACC_OK;
    }

private:
    wxStatusBar* m_bar;
};

class StatusBarEvents final : public Accessibility
{
public:
    explicit StatusBarEvents(wxStatusBar& bar) : m_bar(bar)
    {
        m_bar.SetAccessible(new StatusBarAccessibleMsw(&m_bar));
    }

    void FieldChanged(int field) override
    {
        wxAccessible::NotifyEvent(wxACC_EVENT_OBJECT_NAMECHANGE, &m_bar, wxOBJID_CLIENT, field + 1);
    }

private:
    wxStatusBar& m_bar;
};

} // namespace

std::unique_ptr<Accessibility> MakeStatusBarAccessible(wxStatusBar& bar)
{
    return std::make_unique<StatusBarEvents>(bar);
}
