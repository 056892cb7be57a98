// A control's name for assistive technology on Windows: an MSAA object that
// answers its name and leaves everything else to Windows' own for the
// control.
#include "Accessibility.h"

#include <wx/access.h>
#include <wx/window.h>

namespace
{

class NamedAccessible final : public wxAccessible
{
public:
    NamedAccessible(wxWindow& control, const wxString& name) : wxAccessible(&control), m_name(name)
    {
    }
    wxAccStatus GetName(int childId, wxString* name) override
    {
        if (childId != wxACC_SELF)
            return wxACC_NOT_IMPLEMENTED;
        *name = m_name;
        return wxACC_OK;
    }

private:
    const wxString m_name;
};

} // namespace

void NameForAssistiveTechnology(wxWindow& control, const wxString& name)
{
    control.SetAccessible(new NamedAccessible(control, name));
}
