#include "Utf16Text.h"

#include <algorithm>
#include <cstddef>

namespace quorrin
{

#ifdef _WIN32
const char kLooksLikeUtf16[] =
    "looks like UTF-16 text; save it as UTF-8 or ANSI to list its commands";
#else
const char kLooksLikeUtf16[] =
    "looks like UTF-16 text; save it as UTF-8 or Windows-1252 to list its commands";
#endif

namespace
{

// Enough of a script to tell text from text.
constexpr std::size_t kLooked = 1024;

// Whether every byte at first, first + 2, ... of bytes is NUL, and some
// other byte is not.
bool NulEverySecond(std::string_view bytes, std::size_t first)
{
    bool otherSet = false;
    for (std::size_t at = 0; at < bytes.size(); ++at)
    {
        if (at % 2 == first % 2)
        {
            if (bytes[at] != '\0')
                return false;
        }
        else
            otherSet = otherSet || bytes[at] != '\0';
    }
    return otherSet;
}

} // namespace

bool LooksLikeUtf16(std::string_view bytes)
{
    if (bytes.size() >= 2 &&
        ((bytes[0] == '\xFF' && bytes[1] == '\xFE') || (bytes[0] == '\xFE' && bytes[1] == '\xFF')))
        return true;
    // Whole code units only: a cut last one tells nothing.
    const std::string_view looked = bytes.substr(0,
                                                 std::min(bytes.size(), kLooked) & ~std::size_t{1});
    return !looked.empty() && (NulEverySecond(looked, 0) || NulEverySecond(looked, 1));
}

} // namespace quorrin
