/*
 * Converts NUL-terminated UTF-16 to UTF-8 by calling WideCharToMultiByte twice, first to measure,
 * then to fill.
 */
#include "WideText.h"

#include <windows.h>

namespace quorrin::platform
{

std::string ToUtf8(const wchar_t* wide)
{
    const int length = ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    // The length counts the NUL: 1 is empty text, 0 a failure.
    if (length <= 1)
        return std::string();
    std::string utf8(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, utf8.data(), length, nullptr, nullptr);
    utf8.pop_back(); // the terminating NUL
    return utf8;
}

} // namespace quorrin::platform
