/*
 * Finds the stretches of script text that run from a CHATSTR keyword to the next IF, ignoring
 * ASCII case. The text first has its line breaks turned into single spaces, so the scan can treat
 * a new line like any other gap. For each keyword the scan looks up the nearest IF, '=' and MSG
 * ahead and drops the candidates that fail a test on them. Results are offsets into the changed
 * text, in ascending order; a second walk over the raw bytes turns them into line numbers.
 */
#include "TriggerScanner.h"

#include <array>
#include <cstring>

namespace quorrin
{

namespace
{

constexpr std::size_t kNone = std::string_view::npos;
constexpr std::string_view kKeyword = "CHATSTR";

unsigned char Fold(unsigned char b)
{
    return (b >= 'a' && b <= 'z') ? static_cast<unsigned char>(b - ('a' - 'A')) : b;
}

// Case-insensitive (ASCII letters only) Horspool search for an upper-case
// pattern: it skips ahead by up to the pattern's length per step.
class FoldedPattern
{
public:
    // Keeps only a view, so the pattern's characters must outlive this object. The pattern must
    // not be empty, since Find reads its last byte.
    explicit FoldedPattern(std::string_view upper) : m_pattern(upper)
    {
        m_shift.fill(m_pattern.size());
        // The last letter is left out so that no shift is ever 0, which would stall Find. A
        // repeated letter keeps its smallest shift: in CHATSTR, T gets 3 and then 1, while R stays
        // at 7.
        for (std::size_t i = 0; i + 1 < m_pattern.size(); ++i)
        {
            const auto b = static_cast<unsigned char>(m_pattern[i]);
            const std::size_t shift = m_pattern.size() - 1 - i;
            m_shift[b] = shift;
            if (b >= 'A' && b <= 'Z')
                m_shift[b + ('a' - 'A')] = shift;
        }
    }

    std::size_t Find(std::string_view text, std::size_t from) const
    {
        const std::size_t len = m_pattern.size();
        const auto* data = reinterpret_cast<const unsigned char*>(text.data());
        const auto last = static_cast<unsigned char>(m_pattern[len - 1]);
        for (std::size_t i = from; i + len <= text.size();)
        {
            const unsigned char b = data[i + len - 1];
            if (Fold(b) == last && Matches(data + i))
                return i;
            // For CHATSTR in "xxCHATSTR", the window at 0 ends on S, whose shift of 2 moves it
            // straight onto the match.
            i += m_shift[b];
        }
        return kNone;
    }

private:
    bool Matches(const unsigned char* at) const
    {
        // Stops before the last byte, which Find has already compared.
        for (std::size_t j = 0; j + 1 < m_pattern.size(); ++j)
            if (Fold(at[j]) != static_cast<unsigned char>(m_pattern[j]))
                return false;
        return true;
    }

    std::string_view m_pattern;
    std::array<std::size_t, 256> m_shift{};
};

std::size_t FindByte(std::string_view text, char byte, std::size_t from)
{
    if (from >= text.size())
        return kNone;
    const void* hit = std::memchr(text.data() + from, byte, text.size() - from);
    return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - text.data()) : kNone;
}

// The first match at or after a position that only ever moves forward. The
// answer for an earlier position stays right for a later one as long as the
// match does not lie before it, so each search resumes where the last ended
// and the whole scan reads the text once per pattern.
template <typename Search>
class ForwardMatch
{
public:
    explicit ForwardMatch(Search search) : m_search(search) {}

    std::size_t From(std::size_t pos)
    {
        // A known kNone is final: nothing ahead of an earlier position means nothing ahead of a
        // later one. Callers must therefore never pass a smaller position than before.
        if (!m_known || (m_found != kNone && m_found < pos))
        {
            m_found = m_search(pos);
            m_known = true;
        }
        return m_found;
    }

private:
    Search m_search;
    std::size_t m_found = kNone;
    bool m_known = false;
};

template <typename Search>
ForwardMatch<Search> MakeForwardMatch(Search search)
{
    return ForwardMatch<Search>(search);
}

// "CHATSTR =" and "CHATSTR=" set the variable; "CHATSTR ==" compares it.
bool IsAssignment(std::string_view text, std::size_t keyword)
{
    std::size_t at = keyword + kKeyword.size();
    // Skips one space at most. With two, "CHATSTR  = 1" passes as no assignment here, but
    // FindTriggerCommands still drops it for its single '='.
    if (at < text.size() && text[at] == ' ')
        ++at;
    return at < text.size() && text[at] == '=' && (at + 1 == text.size() || text[at + 1] != '=');
}

} // namespace

void NormalizeLineBreaks(std::string& bytes)
{
    if (bytes.find('\r') == std::string::npos)
    {
        // Only LF breaks: one byte becomes one byte, nothing moves.
        for (std::size_t at = FindByte(bytes, '\n', 0); at != kNone;
             at = FindByte(bytes, '\n', at + 1))
            bytes[at] = ' ';
        return;
    }
    // Rewrites in place: out never overtakes in, because each step reads at least one byte and
    // writes exactly one. "a\r\nb" becomes the three bytes "a b".
    char* out = bytes.data();
    const char* in = bytes.data();
    const char* const end = in + bytes.size();
    while (in < end)
    {
        const char c = *in++;
        if (c == '\r')
        {
            if (in < end && *in == '\n')
                ++in;
            *out++ = ' ';
        }
        else
        {
            *out++ = c == '\n' ? ' ' : c;
        }
    }
    bytes.resize(static_cast<std::size_t>(out - bytes.data()));
}

// In "CHATSTR == hi MSG ENDIF" the keyword is at 0, the first '=' at 8, MSG at 14 and the IF
// inside ENDIF at 21, which gives offset 0 and length 23. IF and MSG are matched as letters, not
// as whole words.
std::vector<TriggerCommand> FindTriggerCommands(std::string_view text)
{
    static const FoldedPattern keyword(kKeyword);
    static const FoldedPattern closing("IF");
    static const FoldedPattern message("MSG");

    auto nextIf = MakeForwardMatch([&](std::size_t from) { return closing.Find(text, from); });
    auto nextEquals = MakeForwardMatch([&](std::size_t from) { return FindByte(text, '=', from); });
    auto nextMsg = MakeForwardMatch([&](std::size_t from) { return message.Find(text, from); });

    std::vector<TriggerCommand> commands;
    std::size_t pos = 0;
    for (;;)
    {
        const std::size_t at = keyword.Find(text, pos);
        if (at == kNone)
            break;
        // After a skip the search resumes right behind the keyword, so a later CHATSTR before the
        // same IF still gets its chance.
        pos = at + kKeyword.size(); // where a skip resumes

        if (IsAssignment(text, at))
            continue;
        const std::size_t closeAt = nextIf.From(at);
        if (closeAt == kNone)
            continue;
        // An '=' and a MSG must exist somewhere ahead, but either may lie beyond the IF; the tests
        // on their neighbours apply only when they come before it.
        const std::size_t equalsAt = nextEquals.From(at);
        if (equalsAt == kNone)
            continue;
        // The first '=' before the IF must begin "=="; a single one, as in "CHATSTR a=b IF", rules
        // the keyword out.
        if (equalsAt < closeAt && (equalsAt + 1 >= text.size() || text[equalsAt + 1] != '='))
            continue;
        const std::size_t msgAt = nextMsg.From(at);
        if (msgAt == kNone)
            continue;
        // The text at this point starts with CHATSTR, so msgAt is greater than 0 and the index
        // cannot wrap. A MSG at the start of a line passes, as its line break is now a space.
        if (msgAt < closeAt && text[msgAt - 1] != ' ')
            continue;

        const std::size_t end = closeAt + 2;
        commands.push_back({at, end - at});
        // Resuming behind the IF keeps commands from overlapping and their offsets ascending,
        // which KeywordLines relies on.
        pos = end;
    }
    return commands;
}

// Needs the bytes as they were before NormalizeLineBreaks, and commands found in the normalised
// text. Lines count from 1, and two commands on one line give the same number twice.
std::vector<std::size_t> KeywordLines(std::string_view raw,
                                      const std::vector<TriggerCommand>& commands)
{
    std::vector<std::size_t> lines;
    lines.reserve(commands.size());
    std::size_t line = 1;
    std::size_t rawAt = 0;
    std::size_t textAt = 0; // the same place, counted in normalised bytes
    for (const TriggerCommand& command : commands)
    {
        // Each step covers one normalised byte, so CR LF is consumed as one. For "a\r\nCHATSTR"
        // the offset is 2: one step passes the a, the next the break, and the line is 2. The
        // position carries over, so all commands together take a single pass.
        for (; textAt < command.offset && rawAt < raw.size(); ++textAt)
        {
            const char c = raw[rawAt++];
            if (c == '\r' && rawAt < raw.size() && raw[rawAt] == '\n')
                ++rawAt;
            if (c == '\r' || c == '\n')
                ++line;
        }
        lines.push_back(line);
    }
    return lines;
}

} // namespace quorrin
