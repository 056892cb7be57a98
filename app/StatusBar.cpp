#include "StatusBar.h"

StatusBar::StatusBar(wxWindow* parent, wxWindowID id, long style, const wxString& name)
    : wxStatusBar(parent, id, style, name), m_accessible(MakeStatusBarAccessible(*this))
{
}

StatusBar::~StatusBar() = default;

void StatusBar::DoUpdateStatusText(int field)
{
    wxStatusBar::DoUpdateStatusText(field);
    if (m_accessible)
        m_accessible->FieldChanged(field);
}
