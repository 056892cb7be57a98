// screenshot_helper SCRIPT PICTURE [WIDTHxHEIGHT]: starts the real
// application, loads SCRIPT as File > Load does (the window first made that
// size when one is given), and saves a picture of the main window once it
// has drawn (on Windows from its menu bar down): as BMP when PICTURE ends in
// .bmp (the Windows build has no PNG library), otherwise as PNG.
// scripts/screenshot runs it under Xvfb.
#include "CommandEnumFrame.h"
#include "GuiHarness.h"

#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/image.h>
#include <wx/utils.h>

#include <cstdio>
#include <cstdlib>

#ifdef __WXMSW__
#include <windows.h>
#endif

namespace
{

// The window draws and the log lays its text out over a few turns of the
// event loop.
void LetTheWindowSettle()
{
    for (int i = 0; i < 50; ++i)
    {
        wxMilliSleep(10);
        wxYield();
    }
}

// The whole window; on Windows from its menu bar down: Wine draws the
// caption's buttons without their symbols.
wxRect PictureRect(wxWindow* window)
{
#ifdef __WXMSW__
    const HWND frame = window->GetHWND();
    MENUBARINFO menu{};
    menu.cbSize = sizeof menu;
    RECT client{};
    POINT origin{};
    if (::GetMenuBarInfo(frame, OBJID_MENU, 0, &menu) && ::GetClientRect(frame, &client) &&
        ::ClientToScreen(frame, &origin))
        return wxRect(wxPoint(origin.x, menu.rcBar.top),
                      wxPoint(origin.x + client.right - 1, origin.y + client.bottom - 1));
#endif
    return window->GetScreenRect();
}

bool SaveWindowPicture(wxWindow* window, const wxString& path)
{
    const wxRect rect = PictureRect(window);
    wxBitmap picture(rect.GetSize());
    {
        wxScreenDC screen;
        wxMemoryDC memory(picture);
        if (!memory.Blit(0, 0, rect.width, rect.height, &screen, rect.x, rect.y))
            return false;
    }
    const bool bmp = path.Lower().EndsWith(".bmp");
    return picture.ConvertToImage().SaveFile(path, bmp ? wxBITMAP_TYPE_BMP : wxBITMAP_TYPE_PNG);
}

} // namespace

int main(int argc, char** argv)
{
    long width = 0;
    long height = 0;
    if (argc == 4)
    {
        char* end = nullptr;
        width = std::strtol(argv[3], &end, 10);
        height = *end == 'x' ? std::strtol(end + 1, &end, 10) : 0;
        if (*end != '\0' || width > 4096 || height > 4096)
            width = height = 0;
    }
    if ((argc != 3 && argc != 4) || (argc == 4 && (width <= 0 || height <= 0)))
    {
        std::fprintf(stderr, "usage: screenshot_helper SCRIPT PICTURE [WIDTHxHEIGHT]\n");
        return 2;
    }
    const wxString script = wxString::FromUTF8(argv[1]);
    const wxString picture = wxString::FromUTF8(argv[2]);

    GuiRun run;
    run.program = "screenshot_helper";
#if wxUSE_LIBPNG
    run.beforeInit = [] { wxImage::AddHandler(new wxPNGHandler); };
#endif
    run.body = [&script, &picture, width, height](CommandEnumApp& app) {
        if (width > 0)
            app.GetFrame()->SetSize(
                app.GetFrame()->FromDIP(wxSize(static_cast<int>(width), static_cast<int>(height))));
        LetTheWindowSettle();
        app.GetFrame()->LoadScript(script);
        LetTheWindowSettle();
        if (SaveWindowPicture(app.GetFrame(), picture))
            return 0;
        std::fprintf(stderr, "screenshot_helper: cannot save %s\n", picture.utf8_string().c_str());
        return 1;
    };
    // The toolkit is given no arguments: they are the tool's own.
    return RunInsideApp(1, argv, run);
}
