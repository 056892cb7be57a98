// The application's icon in all its sizes, for the main window.
//
// Promises: read from the hicolor theme folder beside the program's own
// folder (share/icons/hicolor/NxN/apps/ next to bin/), which the build tree
// and an installed tree both have; sizes that are missing or unreadable are
// left out without a word to the user. On Windows, from the program's own
// icon resource, which holds the same sizes.
#ifndef QUORRIN_APP_APPICONS_H
#define QUORRIN_APP_APPICONS_H

#include <wx/iconbndl.h>

#include <vector>

wxIconBundle LoadAppIcons();

// The sizes, in pixels, that the build renders the icon in.
const std::vector<int>& AppIconSizes();

#endif
