#include "ScannerCheck.h"

#include "CommandListText.h"
#include "LineBreaks.h"
#include "ReferenceScanner.h"
#include "ScanSteps.h"

#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace fuzzing
{

namespace
{

// Exactly these bytes on the heap and nothing after them (not even a NUL, as
// a std::string would have), so that AddressSanitizer sees a read past the
// end.
class ExactCopy
{
public:
    explicit ExactCopy(std::string_view bytes) : m_size(bytes.size()), m_bytes(new char[m_size])
    {
        if (m_size > 0)
            std::memcpy(m_bytes.get(), bytes.data(), m_size);
    }

    std::string_view View() const { return {m_bytes.get(), m_size}; }

private:
    std::size_t m_size;
    std::unique_ptr<char[]> m_bytes;
};

bool FoldedEqual(std::string_view text, std::string_view upper)
{
    return reference::Upper(std::string(text)) == upper;
}

bool StartsWithKeyword(std::string_view command)
{
    return command.size() >= 7 && FoldedEqual(command.substr(0, 7), "CHATSTR");
}

bool EndsWithIf(std::string_view command)
{
    return command.size() >= 2 && FoldedEqual(command.substr(command.size() - 2), "IF");
}

// The 1-based line of each byte of the normalised text, and after the last
// one the number of lines.
std::vector<std::size_t> LineOfEachByte(std::string_view raw)
{
    std::vector<std::size_t> lines;
    std::size_t line = 1;
    const char* const end = raw.data() + raw.size();
    for (const char* at = raw.data(); at < end;)
    {
        lines.push_back(line);
        const std::size_t lineBreak = quorrin::LineBreakLength(at, end);
        line += lineBreak ? 1 : 0;
        at += lineBreak ? lineBreak : 1;
    }
    lines.push_back(line);
    return lines;
}

std::string At(std::size_t i, const std::string& what)
{
    return "command " + std::to_string(i) + ": " + what;
}

} // namespace

std::string CheckScanner(const std::uint8_t* data, std::size_t size)
{
    const ExactCopy raw(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::string rawString(raw.View());

    std::string normalized = rawString;
    quorrin::NormalizeLineBreaks(normalized);
    if (normalized != reference::Normalized(rawString))
        return "the line breaks are normalised otherwise than by the reference";

    const ExactCopy text(normalized);
    const std::vector<quorrin::TriggerCommand> commands = quorrin::FindTriggerCommands(text.View());
    const std::vector<reference::Command> expected = reference::Commands(rawString);
    if (commands.size() != expected.size())
        return std::to_string(commands.size()) + " commands found, the reference finds " +
               std::to_string(expected.size());

    std::size_t end = 0;
    for (std::size_t i = 0; i < commands.size(); ++i)
    {
        const quorrin::TriggerCommand& command = commands[i];
        if (command.offset < end)
            return At(i, "starts before the end of the one before it");
        if (command.offset > text.View().size() ||
            command.length > text.View().size() - command.offset)
            return At(i, "runs past the end of the text");
        end = command.offset + command.length;
        const std::string_view found = text.View().substr(command.offset, command.length);
        if (command.offset != expected[i].offset)
            return At(i, "at offset " + std::to_string(command.offset) + ", the reference at " +
                             std::to_string(expected[i].offset));
        if (found != expected[i].text)
            return At(i, "its text differs from the reference's");
        if (!StartsWithKeyword(found))
            return At(i, "does not start with CHATSTR");
        if (!EndsWithIf(found))
            return At(i, "does not end with IF");
    }

    const std::vector<std::size_t> lines = quorrin::KeywordLines(raw.View(), commands);
    if (lines.size() != commands.size())
        return std::to_string(lines.size()) + " keyword lines for " +
               std::to_string(commands.size()) + " commands";
    const std::vector<std::size_t> lineOf = LineOfEachByte(raw.View());
    for (std::size_t i = 0; i < lines.size(); ++i)
    {
        if (i > 0 && lines[i] < lines[i - 1])
            return At(i, "its line comes before the line of the one before it");
        if (lines[i] < 1 || lines[i] > lineOf.back())
            return At(i,
                      "line " + std::to_string(lines[i]) + " of " + std::to_string(lineOf.back()));
        if (lines[i] != lineOf[commands[i].offset])
            return At(i, "on line " + std::to_string(lines[i]) + ", its keyword stands on line " +
                             std::to_string(lineOf[commands[i].offset]));
    }

    // The list holds one "COMMAND>> " line per command, and nothing else.
    const std::string list = quorrin::CommandLines(text.View(), commands);
    std::size_t listed = 0;
    for (std::size_t at = 0; at < list.size(); ++listed)
    {
        if (list.compare(at, std::strlen(quorrin::kCommandPrefix), quorrin::kCommandPrefix) != 0)
            return "list line " + std::to_string(listed) + " does not start with the prefix";
        const std::size_t lineEnd = list.find('\n', at);
        if (lineEnd == std::string::npos)
            return "the list does not end with a line break";
        at = lineEnd + 1;
    }
    if (listed != commands.size())
        return "the list has " + std::to_string(listed) + " lines for " +
               std::to_string(commands.size()) + " commands";
    return {};
}

} // namespace fuzzing
