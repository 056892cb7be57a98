/*
 * Counts characters by taking the continuation bytes off the length, both to extend the table of
 * block marks as text arrives and to convert positions. Update must have seen the same text before
 * ByteOf or CharacterOf is called; each of them starts from a mark at or before its target and
 * counts on from there.
 */
#include "LogCharacterIndex.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace
{

bool StartsCharacter(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
}

// Eight bytes at a time: a byte continues a character when its top bits
// are 10.
std::size_t CountCharacters(const char* bytes, std::size_t length)
{
    constexpr std::uint64_t kTopBits = 0x8080808080808080u;
    std::size_t count = length;
    std::size_t i = 0;
    for (; i + 8 <= length; i += 8)
    {
        std::uint64_t word;
        std::memcpy(&word, bytes + i, 8);
        // The shift lays each byte's second bit under its top bit, so one bit stays set for each
        // byte that begins with 10.
        count -= static_cast<std::size_t>(__builtin_popcountll(word & ~(word << 1) & kTopBits));
    }
    for (; i < length; ++i)
        count -= !StartsCharacter(bytes[i]);
    return count;
}

} // namespace

void LogCharacterIndex::Update(std::string_view text)
{
    if (text.size() < m_bytes)
        *this = LogCharacterIndex();
    while (m_bytes < text.size())
    {
        const std::size_t mark = (m_bytes / kStep + 1) * kStep;
        const std::size_t end = std::min(mark, text.size());
        m_characters += CountCharacters(text.data() + m_bytes, end - m_bytes);
        m_bytes = end;
        if (end == mark)
            m_before.push_back(m_characters);
    }
}

std::size_t LogCharacterIndex::ByteOf(std::string_view text, std::size_t offset) const
{
    if (offset >= m_characters)
        return m_bytes;
    const auto after = std::upper_bound(m_before.begin(), m_before.end(), offset);
    // m_before[0] is 0, so upper_bound never returns the beginning and the subtraction cannot wrap
    // around.
    const std::size_t block = static_cast<std::size_t>(after - m_before.begin()) - 1;
    std::size_t count = m_before[block];
    for (std::size_t byte = block * kStep; byte < m_bytes; ++byte)
        if (StartsCharacter(text[byte]) && count++ == offset)
            return byte;
    return m_bytes;
}

std::size_t LogCharacterIndex::CharacterOf(std::string_view text, std::size_t byte) const
{
    byte = std::min(byte, m_bytes);
    const std::size_t block = std::min(byte / kStep, m_before.size() - 1);
    return m_before[block] + CountCharacters(text.data() + block * kStep, byte - block * kStep);
}
