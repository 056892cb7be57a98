#include "CommandLines.h"

#include "ListPrinter.h"
#include "TriggerScanner.h"

#include <charconv>

namespace quorrin
{

namespace
{

// Each command's line in decimal, one to a line: the scan's own way of
// handing its commands on in order, whatever threads found them.
class LinePrinter final : public EntryPrinter<LinePrinter>
{
public:
    bool NeedsLines() const final { return true; }
    std::size_t EntryRoom(std::size_t) const final { return kDigits + 1; }
    std::size_t TextRoom(std::size_t bytes) const final { return bytes / 4 + 64; }
    char* Head(const TriggerCommand& command, char* out) const final
    {
        out = std::to_chars(out, out + kDigits, command.line).ptr;
        *out = '\n';
        return out + 1;
    }
    char* Body(std::string_view, std::size_t, std::size_t, char* out) const final { return out; }
    char* Tail(const TriggerCommand&, char* out) const final { return out; }

private:
    static constexpr std::size_t kDigits = 20;
};

// Reads the numbers back, in pieces cut anywhere.
class LineCollector final : public TextSink
{
public:
    explicit LineCollector(std::vector<std::size_t>& lines) : m_lines(lines) {}
    bool Text(std::string_view text) override
    {
        for (const char c : text)
            if (c == '\n')
            {
                m_lines.push_back(m_number);
                m_number = 0;
            }
            else
                m_number = m_number * 10 + static_cast<std::size_t>(c - '0');
        return true;
    }

private:
    std::vector<std::size_t>& m_lines;
    std::size_t m_number = 0;
};

} // namespace

std::vector<std::size_t> CollectCommandLines(std::string_view script, WholeScriptCheck* whole)
{
    std::vector<std::size_t> lines;
    LineCollector collector(lines);
    ScanScript(script, LinePrinter(), collector, whole);
    return lines;
}

} // namespace quorrin
