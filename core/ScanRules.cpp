#include "ScanRules.h"

#include "LineBreaks.h"

namespace quorrin
{

namespace
{

constexpr std::size_t kKeywordLength = 7;

// "CHATSTR =" and "CHATSTR=" set the variable; "CHATSTR ==" compares it. A
// line break after the keyword is the space it stands for.
bool IsAssignment(const char* data, std::size_t size, std::size_t keyword)
{
    std::size_t at = keyword + kKeywordLength;
    if (at < size)
        at += data[at] == ' ' ? 1 : LineBreakLength(data + at, data + size);
    return at < size && data[at] == '=' && (at + 1 == size || data[at + 1] != '=');
}

// The first mark at or after a position that only moves forward, in one
// chunk's marks; past them, the first place found by the later chunks. The
// answer for an earlier position stays right as long as it does not lie
// before the new one, so each chunk reads each set of marks once.
class NextMark
{
public:
    NextMark(const std::uint64_t* words, std::size_t count, std::size_t base, std::size_t later)
        : m_words(words),
          m_count(count),
          m_base(base),
          m_later(later)
    {
    }

    std::size_t From(std::size_t pos)
    {
        if (!m_known || (m_found != kNoMatch && m_found < pos))
        {
            m_found = Search(pos);
            m_known = true;
        }
        return m_found;
    }

private:
    std::size_t Search(std::size_t pos) const
    {
        const std::size_t bit = pos - m_base;
        std::size_t w = bit / 64;
        if (w >= m_count)
            return m_later;
        std::uint64_t word = m_words[w] & (~std::uint64_t{0} << (bit % 64));
        while (word == 0)
        {
            if (++w == m_count)
                return m_later;
            word = m_words[w];
        }
        return m_base + w * 64 + static_cast<std::size_t>(__builtin_ctzll(word));
    }

    const std::uint64_t* m_words;
    std::size_t m_count;
    std::size_t m_base;
    std::size_t m_later;
    std::size_t m_found = kNoMatch;
    bool m_known = false;
};

} // namespace

void FindCommands(std::string_view script, std::size_t from, std::size_t to,
                  const PatternMarks& marks, const NextPatterns& after,
                  std::vector<TriggerCommand>& commands)
{
    const char* const data = script.data();
    const std::size_t size = script.size();
    const std::size_t words = (to - from + 63) / 64;
    NextMark keyword(marks.keyword, words, from, kNoMatch);
    NextMark closing(marks.closing, words, from, after.closing);
    NextMark equals(marks.equals, words, from, after.equals);
    NextMark message(marks.message, words, from, after.message);

    std::size_t pos = from;
    while (pos < to)
    {
        const std::size_t at = keyword.From(pos);
        if (at == kNoMatch)
            break;
        pos = at + kKeywordLength;
        if (IsAssignment(data, size, at))
            continue;
        // With no IF, "=" or MSG after this keyword there is none after
        // the later ones either.
        const std::size_t closeAt = closing.From(at);
        if (closeAt == kNoMatch)
            break;
        const std::size_t equalsAt = equals.From(at);
        if (equalsAt == kNoMatch)
            break;
        if (equalsAt < closeAt && (equalsAt + 1 >= size || data[equalsAt + 1] != '='))
            continue;
        const std::size_t msgAt = message.From(at);
        if (msgAt == kNoMatch)
            break;
        if (msgAt < closeAt && data[msgAt - 1] != ' ' && !IsLineBreakByte(data[msgAt - 1]))
            continue;
        const std::size_t end = closeAt + 2;
        // Filled in place: a copy from the stack stalls on its halves.
        // Never more than reserved, so never an allocation here.
        TriggerCommand& command = commands.emplace_back();
        command.offset = at;
        command.length = end - at;
        pos = end;
    }
}

} // namespace quorrin
