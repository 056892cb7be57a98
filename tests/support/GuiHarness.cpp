/*
 * Starts the toolkit by hand and queues the body as a deferred call, so that it runs once the
 * event loop does. Destroying the windows, or leaving the loop when there are none, ends the run.
 */
#include "GuiHarness.h"

#include "DisplayText.h"
#include "ToolkitProcess.h"

#include <wx/init.h>
#include <wx/toplevel.h>

#include <cstdio>

int RunInsideApp(int argc, char** argv, const GuiRun& run)
{
    PrepareProcessForToolkit();
    auto* app = new CommandEnumApp;
    wxApp::SetInstance(app);
    // The arguments as the program's own entry point converts them.
    ArgumentsText arguments(argc, argv);
    if (!wxEntryStart(arguments.Count(), arguments.Values()))
    {
        std::fprintf(stderr, "%s: cannot start the toolkit: is there a display?\n", run.program);
        return 1;
    }
    if (run.beforeInit)
        run.beforeInit();

    // Stays 1 when CallOnInit fails, since the body is then not queued.
    int result = 1;
    if (app->CallOnInit())
    {
        app->CallAfter([&result, app, &run] {
            result = run.body(*app);
            if (wxTopLevelWindows.empty())
                app->ExitMainLoop();
            else
                for (wxWindow* window : wxTopLevelWindows)
                    window->Destroy();
        });
        app->OnRun();
    }
    app->OnExit();
    wxEntryCleanup();
    return result;
}
