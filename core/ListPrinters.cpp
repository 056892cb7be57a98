#include "ListPrinters.h"

#include "CommandListText.h"
#include "LineBreaks.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace quorrin
{

namespace
{

constexpr std::uint64_t kOnes = 0x0101010101010101ULL;

// Whether one of the first count (1 to 8) bytes of word, in memory order, is
// below 0x0E: a CR or an LF perhaps. A borrow only runs towards the more
// significant bytes, so what lies past count cannot be mistaken for one.
bool HasLowByte(std::uint64_t word, std::size_t count)
{
    std::uint64_t low = (word - kOnes * 0x0E) & ~word & (kOnes * 0x80);
    if (count < 8)
    {
        const std::uint64_t first = (std::uint64_t{1} << (8 * count)) - 1;
        low &= __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? first
                                                         : ~(~std::uint64_t{0} >> (8 * count));
    }
    return low != 0;
}

// Copies size bytes a word at a time; false when one of them may be a
// line break (the copy is then to be made again). Reads up to 7 bytes past
// the end (before readable) and writes as many past it.
bool CopyWords(const char* raw, std::size_t size, char* out)
{
    bool clean = true;
    for (std::size_t k = 0; k < size; k += 8)
    {
        std::uint64_t word;
        std::memcpy(&word, raw + k, 8);
        std::memcpy(out + k, &word, 8);
        clean &= !HasLowByte(word, std::min<std::size_t>(8, size - k));
    }
    return clean;
}

} // namespace

ShortText::ShortText(std::string_view text) : m_text(text)
{
    if (!text.empty() && text.size() <= sizeof m_padded)
        std::memcpy(m_padded, text.data(), text.size());
}

char* CopyNormalized(const char* raw, std::size_t size, char* out, const char* readable)
{
    if (static_cast<std::size_t>(readable - raw) >= ((size + 7) & ~std::size_t{7}) &&
        CopyWords(raw, size, out))
        return out + size;
    const char* const end = raw + size;
    while (raw < end)
    {
        const std::size_t lineBreak = LineBreakLength(raw, end);
        *out++ = lineBreak ? ' ' : *raw;
        raw += lineBreak ? lineBreak : 1;
    }
    return out;
}

PlainListPrinter::PlainListPrinter() : m_prefix(kCommandPrefix) {}

NumberedListPrinter::NumberedListPrinter(std::string_view scriptName, bool named)
    : m_prefixText(named ? std::string(scriptName) + ':' : std::string()),
      m_prefix(m_prefixText),
      m_separator(": ")
{
}

std::string CountPrinter::Footer(std::size_t count) const
{
    return m_lead + std::to_string(count) + '\n';
}

} // namespace quorrin
