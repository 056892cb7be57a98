#include "CommandEnumApp.h"
#include "DisplayText.h"
#include "ToolkitProcess.h"
#include "WindowCommandLine.h"

#ifdef __WXMSW__
// Windows hands the toolkit the arguments as its own strings already.
wxIMPLEMENT_APP(CommandEnumApp);
#else
wxIMPLEMENT_APP_NO_MAIN(CommandEnumApp);

int main(int argc, char** argv)
{
    wxDISABLE_DEBUG_SUPPORT();
    PrepareProcessForToolkit();
    ArgumentsText arguments(argc, argv);
    // Read before the toolkit starts, so that the answers need no display.
    const WindowCommandLine commandLine(arguments.Count(), arguments.Values());
    if (commandLine.GetExitStatus() >= 0)
        return commandLine.GetExitStatus();
    if (!ToolkitHasRoom())
        return 2;
    wxApp::SetInstance(new CommandEnumApp(commandLine));
    return wxEntry(arguments.Count(), arguments.Values());
}
#endif
