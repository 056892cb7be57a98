#include "CommandEnumApp.h"
#include "DisplayText.h"

#include "CommandListText.h"
#include "Paths.h"
#include "ScriptReader.h"
#include "TriggerScanner.h"

#include <new>
#include <stdexcept>

namespace
{

int ReportTooLarge()
{
    *g_logWindow << "ERROR>> Script too large for memory;\n";
    return 0;
}

} // namespace

// Any allocation of the load, the scan or the report may fail on a large
// script: that is reported, and the state changes only once nothing more can
// fail, after the log has taken the report.
int CommandEnumApp::ParseScript(wxString path)
try
{
    const std::string pathBytes = FileNameBytes(path);
    quorrin::platform::File file;
    if (quorrin::OpenScript(pathBytes.c_str(), file).status != quorrin::ReadStatus::Ok)
    {
        *g_logWindow << "ERROR>> Could not open file;\n";
        return 0;
    }
    *g_logWindow << ">> Quorrin opened successfully; Parsing file for script commands...\n";

    std::string bytes;
    const quorrin::ReadResult read = quorrin::ReadWholeScript(file, bytes);
    file.Close();
    if (read.status == quorrin::ReadStatus::TooLarge)
        return ReportTooLarge();
    if (read.status != quorrin::ReadStatus::Ok)
    {
        *g_logWindow << "ERROR>> Could not read file;\n";
        return 0;
    }

    const ScriptDecoder decode(bytes);
    quorrin::CommandList list = quorrin::CollectCommandList(bytes);
    std::string().swap(bytes);

    // One append for all the lines: the text view is slow to grow line by line.
    wxString report = decode(list.lines);
    report += list.count == 0 ? ">> Finished parsing; No commands DIRECTLY using CHATSTR found;\n"
                              : ">> Finished parsing;\n";

    wxString fileName = FileNameText(quorrin::BaseName(pathBytes));
    *g_logWindow << report;
    m_fileName.swap(fileName);
    m_commandList.swap(list.lines);
    m_commandCount = static_cast<int>(list.count);
    return 1;
}
catch (const std::bad_alloc&)
{
    return ReportTooLarge();
}
catch (const std::length_error&)
{
    return ReportTooLarge();
}
