/*
 * Decodes the GTK chooser's own bytes, with GetPath as the fallback for a null answer.
 */
#include "ChosenPath.h"

#include "DisplayText.h"

#include <gtk/gtk.h>

wxString ChosenPath(const wxFileDialog& dialog)
{
    gchar* path = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog.GetHandle()));
    if (!path)
        return dialog.GetPath();
    const wxString text = FileNameText(path);
    g_free(path);
    return text;
}
