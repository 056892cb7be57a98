#include "Utf8.h"

#include <cstdint>
#include <cstring>

namespace quorrin
{

namespace
{

// Whether none of the 16 bytes at p has its top bit set.
bool AsciiBlock(const unsigned char* p)
{
    std::uint64_t words[2];
    std::memcpy(words, p, sizeof words);
    return ((words[0] | words[1]) & 0x8080808080808080U) == 0;
}

} // namespace

bool IsUtf8(std::string_view bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const unsigned char* const end = p + bytes.size();
    while (p < end)
    {
        // Scripts are mostly ASCII: that goes by in blocks.
        if (*p < 0x80 && end - p >= 16 && AsciiBlock(p))
        {
            p += 16;
            continue;
        }
        const Utf8Unit unit = Utf8UnitAt(p, end);
        if (!unit.valid)
            return false;
        p += unit.length;
    }
    return true;
}

} // namespace quorrin
