// Character offsets into the log's UTF-8 text, as assistive technology counts
// them, found without a second copy of the text: the number of characters
// before every 64 KiB of bytes, kept up to date as the text grows at its end.
//
// Promises: after Update(text), Characters() is the number of characters in
// text, and ByteOf and CharacterOf convert between a character's offset and
// the byte where it starts, each reading at most 64 KiB of text.
#ifndef QUORRIN_APP_LOGCHARACTERINDEX_H
#define QUORRIN_APP_LOGCHARACTERINDEX_H

#include <cstddef>
#include <string_view>
#include <vector>

class LogCharacterIndex
{
public:
    // Brings the index up to text, the whole of it, valid UTF-8: reads only
    // what was appended since the last call, or all of it when the text got
    // shorter.
    void Update(std::string_view text);

    std::size_t Characters() const { return m_characters; }
    // The byte where the character at offset starts; the text's length for
    // offsets from Characters() on.
    std::size_t ByteOf(std::string_view text, std::size_t offset) const;
    // The offset of the character starting at byte (the count before it).
    std::size_t CharacterOf(std::string_view text, std::size_t byte) const;

private:
    static constexpr std::size_t kStep = std::size_t{1} << 16;

    // m_before[i]: the characters starting before byte i * kStep.
    std::vector<std::size_t> m_before{0};
    std::size_t m_bytes = 0;
    std::size_t m_characters = 0;
};

#endif
