// The path a file dialog was answered with, byte for byte. The toolkit's
// own GetPath on GTK reads the chooser's answer as UTF-8 and gives nothing
// for a path that is not; where the toolkit's strings are the system's own
// (Windows), GetPath is exact.
#ifndef QUORRIN_APP_CHOSENPATH_H
#define QUORRIN_APP_CHOSENPATH_H

#include <wx/filedlg.h>

wxString ChosenPath(const wxFileDialog& dialog);

#endif
