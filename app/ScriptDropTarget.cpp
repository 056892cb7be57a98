#include "ScriptDropTarget.h"

#include "CommandEnumApp.h"
#include "CommandEnumFrame.h"
#include "LoadInProgress.h"

ScriptDropTarget::ScriptDropTarget(CommandEnumFrame* frame) : m_frame(frame) {}

bool ScriptDropTarget::OnDropFiles(wxCoord, wxCoord, const wxArrayString& paths)
{
    if (paths.empty())
        return false;
    if (LoadInProgress::Running())
    {
        // The log holds the running load's report until it is done.
        LoadInProgress::AfterIt([this, paths] { OnDropFiles(0, 0, paths); });
        return true;
    }
    // GTK calls this from its own code, which no exception may cross.
    try
    {
        if (paths.size() > 1)
            *g_logWindow << ">> Several files dropped; loading the first;\n";
        m_frame->LoadScript(paths[0]);
    }
    catch (...)
    {
        CommandEnumApp::LogEscapedFailure();
    }
    return true;
}
