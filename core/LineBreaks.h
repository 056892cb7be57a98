// What ends a line in a script: CR LF, a lone LF and a lone CR, each one
// break. The list text turns each break into one space, the rules read it as
// the space it stands for, and a line number counts them; all of them, the
// vector loops and the tests' plain reading of the rules ask here.
#ifndef QUORRIN_CORE_LINEBREAKS_H
#define QUORRIN_CORE_LINEBREAKS_H

#include <cstddef>

namespace quorrin
{

inline constexpr char kCr = '\r';
inline constexpr char kLf = '\n';

// Whether the byte is part of a line break.
inline bool IsLineBreakByte(char c)
{
    return c == kCr || c == kLf;
}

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

// Whether a break ends at a byte, given the byte and the one after it (any
// byte but LF when there is none): each LF, and each CR no LF follows, so
// that a break is counted once, at its last byte. Bytes is a char, or a
// vector of them with the comparisons done lane by lane.
template <typename Bytes>
inline auto EndsLineBreak(Bytes here, Bytes next)
{
    return (here == kLf) | ((here == kCr) & (next != kLf));
}

} // namespace quorrin

#endif
