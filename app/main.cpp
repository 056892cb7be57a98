#include "CommandEnumApp.h"
#include "DisplayText.h"
#include "ToolkitProcess.h"
#include "WindowCommandLine.h"

#include <wx/msgout.h>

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
    // Read before the toolkit starts, so that the answers need no display;
    // the toolkit has no message output of its own yet.
    wxMessageOutputStderr errors;
    wxMessageOutput* const before = wxMessageOutput::Set(&errors);
    const WindowCommandLine commandLine(arguments.Count(), arguments.Values());
    wxMessageOutput::Set(before);
    if (commandLine.GetExitStatus() >= 0)
        return commandLine.GetExitStatus();
    wxApp::SetInstance(new CommandEnumApp(commandLine));
    return wxEntry(arguments.Count(), arguments.Values());
}
#endif
