/*
 * Turns one script file into a report in the log window and a stored command list. The script is
 * read whole and its line breaks become spaces before the scan, whose results are places in that
 * changed text. A failed open or read logs an error and returns 0.
 */
#include "app/CommandEnumApp.h"
#include "app/DisplayText.h"
#include "scan/CommandListText.h"
#include "scan/ScriptReader.h"
#include "scan/TriggerScanner.h"

#include <wx/ffile.h>
#include <wx/filename.h>

int CommandEnumApp::ParseScript(wxString path)
{
    std::FILE* stream = quorrin::OpenScriptFile(path.fn_str());
    if (!stream)
    {
        *g_logWindow << "ERROR>> Could not open file;\n";
        return 0;
    }
    wxFFile file;
    file.Attach(stream, path);
    *g_logWindow << ">> Quorrin opened successfully; Parsing file for script commands...\n";

    std::string text;
    const quorrin::ReadStatus status = quorrin::ReadWholeStream(file.fp(), text);
    file.Close();
    if (status == quorrin::ReadStatus::TooLarge)
    {
        *g_logWindow << "ERROR>> Script too large for memory;\n";
        return 0;
    }
    if (status != quorrin::ReadStatus::Ok)
    {
        *g_logWindow << "ERROR>> Could not read file;\n";
        return 0;
    }

    const ScriptDecoder decode(text);
    quorrin::NormalizeLineBreaks(text);
    const std::vector<quorrin::TriggerCommand> commands = quorrin::FindTriggerCommands(text);
    std::string lines = quorrin::CommandLines(text, commands);
    // Gives the script's memory back before the report is built; clear() would keep the capacity.
    std::string().swap(text);

    // One append for all the lines: the text view is slow to grow line by line.
    wxString report = decode(lines);
    report += commands.empty() ? ">> Finished parsing; No commands DIRECTLY using CHATSTR found;\n"
                               : ">> Finished parsing;\n";

    // Set only after a complete read, so a failure leaves the previous name, list and count as
    // they were.
    m_fileName = wxFileName(path).GetFullName();
    m_commandList = std::move(lines);
    m_commandCount = static_cast<int>(commands.size());
    *g_logWindow << report;
    return 1;
}
