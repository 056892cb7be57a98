/*
 * Takes the answer from GTK's chooser itself, elsewhere from the toolkit.
 */
#include "ChosenPath.h"

#include "DisplayText.h"

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

wxString ChosenPath(const wxFileDialog& dialog)
{
#ifdef __WXGTK__
    gchar* path = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog.GetHandle()));
    if (path)
    {
        const wxString text = FileNameText(path);
        // The chooser's string is the caller's to free.
        g_free(path);
        return text;
    }
#endif
    return dialog.GetPath();
}
