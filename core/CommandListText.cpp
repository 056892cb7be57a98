#include "CommandListText.h"

namespace quorrin
{

namespace
{

class TextCollector : public CommandSink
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

CommandList CollectCommandList(std::string_view script, const ListFormat& format)
{
    CommandList list;
    TextCollector collector(list.lines);
    ScanOptions options;
    options.format = &format;
    list.count = ScanScript(script, collector, options);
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
