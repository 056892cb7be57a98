// What ends a line in a script: CR LF, a lone LF and a lone CR, each one
// break. The scanner turns each break into one space, and a line number
// counts them; both, and the tests' plain reading of the rules, ask here.
#ifndef QUORRIN_CORE_LINEBREAKS_H
#define QUORRIN_CORE_LINEBREAKS_H

#include <cstddef>

namespace quorrin
{

inline constexpr char kCr = '\r';
inline constexpr char kLf = '\n';

// The number of bytes of the line break that starts at `at` (2 for CR LF,
// 1 for a lone LF or CR), or 0 when no break starts there. at < end.
inline std::size_t LineBreakLength(const char* at, const char* end)
{
    if (*at == kLf)
        return 1;
    if (*at != kCr)
        return 0;
    return at + 1 < end && at[1] == kLf ? 2 : 1;
}

} // namespace quorrin

#endif
