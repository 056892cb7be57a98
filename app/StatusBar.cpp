/*
 * Lets the toolkit update a changed field first, then passes its number to the accessibility
 * object, if there is one.
 */
#include "StatusBar.h"

StatusBar::StatusBar(wxWindow* parent, wxWindowID id, long style, const wxString& name)
    : wxStatusBar(parent, id, style, name),
      m_accessibility(MakeStatusBarAccessible(*this))
{
}

StatusBar::~StatusBar() = default;

void StatusBar::DoUpdateStatusText(int field)
{
    wxStatusBar::DoUpdateStatusText(field);
    if (m_accessibility)
        m_accessibility->FieldChanged(field);
}
