#include "AppIcons.h"

#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/stdpaths.h>

const std::vector<int>& AppIconSizes()
{
    // Given by the build, which renders the icons in these sizes.
    static const std::vector<int> sizes = {QUORRIN_ICON_SIZES};
    return sizes;
}

wxIconBundle LoadAppIcons()
{
#ifdef __WXMSW__
    // Built into the program, as Explorer shows it too.
    return wxIconBundle("appicon", nullptr);
#else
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
    for (int size : AppIconSizes())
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
#endif
}
