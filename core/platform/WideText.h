// Windows only: the system's UTF-16 text as the UTF-8 the rest of the program
// holds, for the platform's Windows files.
#ifndef QUORRIN_CORE_PLATFORM_WIDETEXT_H
#define QUORRIN_CORE_PLATFORM_WIDETEXT_H

#include <string>

namespace quorrin::platform
{

// A NUL-terminated UTF-16 text as UTF-8; a lone surrogate becomes U+FFFD.
std::string ToUtf8(const wchar_t* wide);

} // namespace quorrin::platform

#endif
