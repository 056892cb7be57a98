#include "CommandListText.h"

#include "LargeBuffer.h"

namespace quorrin
{

std::string CommandLines(std::string_view text, const std::vector<TriggerCommand>& commands)
{
    constexpr std::string_view prefix = kCommandPrefix;
    std::size_t size = 0;
    for (const TriggerCommand& command : commands)
        size += prefix.size() + command.length + 1;
    std::string lines;
    ReserveLarge(lines, size);
    for (const TriggerCommand& command : commands)
    {
        lines += prefix;
        lines += text.substr(command.offset, command.length);
        lines += '\n';
    }
    return lines;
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
