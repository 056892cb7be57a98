#include "CommandEnumApp.h"
#include "DisplayText.h"

#include "CommandListText.h"
#include "SafeFileWriter.h"

#include <new>

// The writer reports a failure to get memory as a write error; so does the
// rest.
int CommandEnumApp::SaveCommandList(wxString path)
try
{
    // The name's bytes as the file system has them, as the command-line tool
    // writes them for the same script.
    const std::string header = quorrin::CommandListHeader(FileNameBytes(m_state.GetFileName()));
    const quorrin::SaveResult result = quorrin::SaveFile(FileNameBytes(path).c_str(),
                                                         {header, m_state.GetCommandList()});
    if (result.status == quorrin::SaveStatus::Ok)
    {
        *g_logWindow << ">> Command list saved;\n";
        return 1;
    }
    *g_logWindow << (result.status == quorrin::SaveStatus::OpenError
                         ? "ERROR>> Could not open file for writing;\n"
                         : "ERROR>> Could not write to file;\n");
    return 0;
}
catch (const std::bad_alloc&)
{
    *g_logWindow << "ERROR>> Could not write to file;\n";
    return 0;
}
