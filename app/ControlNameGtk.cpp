// A control's name for assistive technology on GTK: its widget's own
// accessible object, named.
#include "Accessibility.h"

#include <wx/window.h>

#include <gtk/gtk.h>

void NameForAssistiveTechnology(wxWindow& control, const wxString& name)
{
    if (AtkObject* accessible = gtk_widget_get_accessible(control.GetHandle()))
        atk_object_set_name(accessible, name.utf8_str());
}
