// The program the desktop opens a file of the script's type with: on Linux
// the executable of the default application's desktop entry for its
// content type (GIO), on Windows the program of the association of its
// extension. Empty when there is none.
#ifndef QUORRIN_APP_DEFAULTEDITOR_H
#define QUORRIN_APP_DEFAULTEDITOR_H

#include <wx/string.h>

wxString DefaultEditorProgram(const wxString& script);

#endif
