#include "CommandEnumApp.h"
#include "DisplayText.h"

#include "CommandListText.h"
#include "Paths.h"
#include "ScriptReader.h"
#include "TriggerScanner.h"

int CommandEnumApp::ParseScript(wxString path)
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
    {
        *g_logWindow << "ERROR>> Script too large for memory;\n";
        return 0;
    }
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

    m_fileName = FileNameText(quorrin::BaseName(pathBytes));
    m_commandList = std::move(list.lines);
    m_commandCount = static_cast<int>(list.count);
    *g_logWindow << report;
    return 1;
}
