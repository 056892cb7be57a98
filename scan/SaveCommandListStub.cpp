// Stands in for the command list export until it lands: saves nothing.
#include "app/CommandEnumApp.h"

int CommandEnumApp::SaveCommandList(wxString)
{
    *g_logWindow << "ERROR>> Could not open file for writing;\n";
    return 0;
}
