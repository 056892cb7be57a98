#include "AppIcons.h"

#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/stdpaths.h>

namespace
{

// The sizes the build renders; desktop/CMakeLists.txt lists the same.
const int kIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

} // namespace

wxIconBundle LoadAppIcons()
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);

    const wxFileName program(wxStandardPaths::Get().GetExecutablePath());
    wxFileName themeDir(program.GetPath(), wxEmptyString);
    themeDir.RemoveLastDir();
    themeDir.AppendDir("share");
    themeDir.AppendDir("icons");
    themeDir.AppendDir("hicolor");

    // A broken icon file is no reason to interrupt the user.
    wxLogNull quiet;
    wxIconBundle icons;
    for (int size : kIconSizes)
    {
        const wxString path = themeDir.GetPath(wxPATH_GET_SEPARATOR) +
                              wxString::Format("%dx%d/apps/quorrin-enumerator.png", size, size);
        if (!wxFileName::FileExists(path))
            continue;
        wxIcon icon;
        if (icon.LoadFile(path, wxBITMAP_TYPE_PNG))
            icons.AddIcon(icon);
    }
    return icons;
}
