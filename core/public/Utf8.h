// What is UTF-8 and what is not, for every part that asks: well-formed
// sequences only, as the Unicode standard has them (no overlong forms, no
// encoded surrogates, nothing past U+10FFFF).
#ifndef QUORRIN_CORE_UTF8_H
#define QUORRIN_CORE_UTF8_H

#include <cstddef>
#include <string_view>

namespace quorrin
{

// What starts at p (before end): a whole UTF-8 sequence, or the maximal
// subpart of one that is cut or wrong (at least one byte), as decoders
// replace it.
struct Utf8Unit
{
    std::size_t length;
    bool valid;
};

inline Utf8Unit Utf8UnitAt(const unsigned char* p, const unsigned char* end)
{
    const unsigned c = p[0];
    if (c < 0x80)
        return {1, true};
    std::size_t need = 0;
    unsigned low = 0x80;
    unsigned high = 0xBF;
    if (c >= 0xC2 && c <= 0xDF)
        need = 1;
    else if (c >= 0xE0 && c <= 0xEF)
    {
        need = 2;
        low = c == 0xE0 ? 0xA0 : 0x80;  // no overlong forms
        high = c == 0xED ? 0x9F : 0xBF; // no surrogates
    }
    else if (c >= 0xF0 && c <= 0xF4)
    {
        need = 3;
        low = c == 0xF0 ? 0x90 : 0x80;
        high = c == 0xF4 ? 0x8F : 0xBF; // nothing past U+10FFFF
    }
    else
        return {1, false};
    for (std::size_t i = 1; i <= need; ++i)
    {
        if (p + i >= end || p[i] < low || p[i] > high)
            return {i, false};
        low = 0x80;
        high = 0xBF;
    }
    return {need + 1, true};
}

// Whether the bytes are UTF-8 throughout.
bool IsUtf8(std::string_view bytes);

} // namespace quorrin

#endif
