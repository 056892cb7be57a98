/*
 * Builds a script's command list in memory, and the header text that names the script. The scan
 * pushes its text through a TextCollector into the list's lines and returns the count.
 */
#include "CommandListText.h"

#include "ListPrinters.h"
#include "TriggerScanner.h"

namespace quorrin
{

namespace
{

class TextCollector : public TextSink
{
public:
    explicit TextCollector(std::string& text) : m_text(text) {}
    bool Text(std::string_view text) override
    {
        m_text += text;
        return true;
    }

private:
    std::string& m_text;
};

} // namespace

CommandList CollectCommandList(std::string_view script, WholeScriptCheck* whole)
{
    CommandList list;
    // The collector keeps a reference to list.lines, so the text grows in place and list must
    // outlive the scan.
    TextCollector collector(list.lines);
    list.count = ScanScript(script, PlainListPrinter(), collector, whole);
    return list;
}

std::string CommandListHeader(std::string_view scriptName)
{
    std::string header = "CHATSTR Script Triggers/Commands for ";
    header += scriptName;
    header += "\n\textracted with Tolvern Quorrin Command Enumerator ";
    header += kVersionText;
    header += "\n\n";
    return header;
}

} // namespace quorrin
