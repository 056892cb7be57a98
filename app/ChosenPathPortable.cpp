/*
 * Passes on the toolkit's path as it is, without conversion.
 */
#include "ChosenPath.h"

wxString ChosenPath(const wxFileDialog& dialog)
{
    return dialog.GetPath();
}
