// The scanner's byte loops, written once over a lane type and compiled for
// each instruction set in a file of its own (ScanVectors.cpp: the portable
// and SSE2 sets; ScanVectorsAvx2.cpp: AVX2). Everything here has internal
// linkage, so that no copy built for wider vectors can stand in for another
// file's.
//
// A lane type L gives: kWidth; Vec, a vector of kWidth bytes; Load(at) of
// kWidth bytes from any address; Bits(mask), bit k set for each true lane k
// of a comparison. The first three are the same for every set (Lanes below);
// each set gives its own Bits.
//
// Case folding: setting bit 0x20 turns exactly 'A'-'Z' and 'a'-'z' into the
// lower-case letter, so b | 0x20 equal to a lower-case letter folds case
// without any false match. The "=" is compared as it stands.
#ifndef QUORRIN_CORE_SCANVECTORS_H
#define QUORRIN_CORE_SCANVECTORS_H

#include "LineBreaks.h"
#include "ScanKernels.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace quorrin
{
namespace
{

constexpr unsigned char kFoldBit = 0x20;

inline bool FoldedIs(char byte, char lower)
{
    return (static_cast<unsigned char>(byte) | kFoldBit) == static_cast<unsigned char>(lower);
}

// Whether the letters (lower case) stand at `at`, in any case; the caller
// has checked that they fit.
inline bool FoldedAt(const char* at, const char* letters, std::size_t count)
{
    for (std::size_t k = 0; k < count; ++k)
        if (!FoldedIs(at[k], letters[k]))
            return false;
    return true;
}

inline bool KeywordAt(const char* data, std::size_t size, std::size_t at)
{
    return size - at >= 7 && FoldedAt(data + at, "chatstr", 7);
}

inline bool ClosingAt(const char* data, std::size_t size, std::size_t at)
{
    return size - at >= 2 && FoldedAt(data + at, "if", 2);
}

inline bool MessageAt(const char* data, std::size_t size, std::size_t at)
{
    return size - at >= 3 && FoldedAt(data + at, "msg", 3);
}

// The vector and its load, compiled for the set of the file that uses it.
template <std::size_t Width>
struct Lanes
{
    static constexpr std::size_t kWidth = Width;
    // A typedef: GCC drops a vector size that depends on the template from
    // an alias declaration.
    typedef unsigned char Vec __attribute__((vector_size(Width)));
    static Vec Load(const char* at)
    {
        Vec lanes;
        std::memcpy(&lanes, at, sizeof lanes);
        return lanes;
    }
};

template <typename L>
struct Vectors
{
    using Vec = typename L::Vec;
    static constexpr std::size_t kWidth = L::kWidth;
    static_assert(64 % kWidth == 0, "a word of marks holds whole vectors");

    static Vec Splat(unsigned char b) { return Vec{} + b; }

    static Vec Folded(const char* at) { return L::Load(at) | Splat(kFoldBit); }

    // One word of marks for the 64 places from `at`, which all have room for
    // the longest pattern (at + 64 + 6 <= size).
    static void MarkWord(const char* at, std::uint64_t& keyword, std::uint64_t& closing,
                         std::uint64_t& equals, std::uint64_t& message)
    {
        keyword = closing = equals = message = 0;
        for (std::size_t j = 0; j < 64; j += kWidth)
        {
            const char* p = at + j;
            const Vec f0 = Folded(p);
            const Vec f1 = Folded(p + 1);
            const Vec f2 = Folded(p + 2);
            const auto c = f0 == Splat('c');
            const auto i = f0 == Splat('i');
            const auto m = f0 == Splat('m');
            const auto s1 = f1 == Splat('s');
            closing |= L::Bits(i & (f1 == Splat('f'))) << j;
            message |= L::Bits(m & s1 & (f2 == Splat('g'))) << j;
            equals |= L::Bits(L::Load(p) == Splat('=')) << j;
            // Without a branch: in chat code "cha" is too common to predict.
            const auto rest = (Folded(p + 3) == Splat('t')) & (Folded(p + 4) == Splat('s')) &
                              (Folded(p + 5) == Splat('t')) & (Folded(p + 6) == Splat('r'));
            keyword |= L::Bits(c & (f1 == Splat('h')) & (f2 == Splat('a')) & rest) << j;
        }
    }

    static void MarkPatterns(const char* data, std::size_t size, std::size_t from, std::size_t to,
                             const PatternMarks& marks)
    {
        const std::size_t words = (to - from + 63) / 64;
        for (std::size_t w = 0; w < words; ++w)
        {
            const std::size_t base = from + 64 * w;
            std::uint64_t keyword = 0, closing = 0, equals = 0, message = 0;
            if (size - base >= 64 + 6)
                MarkWord(data + base, keyword, closing, equals, message);
            else
                for (std::size_t j = 0; j < 64 && base + j < size; ++j)
                {
                    const std::size_t at = base + j;
                    keyword |= std::uint64_t{KeywordAt(data, size, at)} << j;
                    closing |= std::uint64_t{ClosingAt(data, size, at)} << j;
                    equals |= std::uint64_t{data[at] == '='} << j;
                    message |= std::uint64_t{MessageAt(data, size, at)} << j;
                }
            // Only starts before `to` count.
            const std::size_t inRange = to - base;
            const std::uint64_t keep = inRange >= 64 ? ~std::uint64_t{0}
                                                     : (std::uint64_t{1} << inRange) - 1;
            marks.keyword[w] = keyword & keep;
            marks.closing[w] = closing & keep;
            marks.equals[w] = equals & keep;
            marks.message[w] = message & keep;
        }
    }

    // The first start in [from, to) of the lower-case letters, in any case.
    static std::size_t FindFirst(const char* letters, std::size_t count, const char* data,
                                 std::size_t size, std::size_t from, std::size_t to)
    {
        std::size_t at = from;
        for (; at < to && size - at >= kWidth + count - 1; at += kWidth)
        {
            auto hits = Folded(data + at) == Splat(static_cast<unsigned char>(letters[0]));
            for (std::size_t k = 1; k < count; ++k)
                hits &= Folded(data + at + k) == Splat(static_cast<unsigned char>(letters[k]));
            const std::uint64_t bits = L::Bits(hits);
            if (bits != 0)
            {
                const std::size_t found = at + static_cast<std::size_t>(__builtin_ctzll(bits));
                return found < to ? found : kNoMatch;
            }
        }
        for (; at < to && size - at >= count; ++at)
            if (FoldedAt(data + at, letters, count))
                return at;
        return kNoMatch;
    }

    static std::uint64_t BreakEnds(const char* at)
    {
        return L::Bits(EndsLineBreak(L::Load(at), L::Load(at + 1)));
    }

    static bool BreakEndsAt(const char* data, std::size_t size, std::size_t at)
    {
        return EndsLineBreak(data[at], at + 1 < size ? data[at + 1] : '\0');
    }

    static std::size_t CountLineBreaks(const char* data, std::size_t size, std::size_t from,
                                       std::size_t to)
    {
        std::size_t count = 0;
        std::size_t at = from;
        for (; to - at >= kWidth && size - at >= kWidth + 1; at += kWidth)
            count += static_cast<std::size_t>(__builtin_popcountll(BreakEnds(data + at)));
        for (; at < to; ++at)
            count += BreakEndsAt(data, size, at);
        return count;
    }

    // Searches back from `to`: in a script the last break is near.
    static std::size_t FindLastLineBreak(const char* data, std::size_t size, std::size_t from,
                                         std::size_t to)
    {
        std::size_t at = to;
        // A vector loads the byte after its last place: the script's last
        // byte has none.
        if (at == size && at > from)
        {
            --at;
            if (BreakEndsAt(data, size, at))
                return at;
        }
        while (at - from >= kWidth)
        {
            at -= kWidth;
            const std::uint64_t bits = BreakEnds(data + at);
            if (bits != 0)
                return at + 63 - static_cast<std::size_t>(__builtin_clzll(bits));
        }
        while (at > from)
            if (BreakEndsAt(data, size, --at))
                return at;
        return kNoMatch;
    }

    // One running count from `from` to each command in turn; the last break
    // before a command is found on the way, so its line's start costs no
    // second look at the bytes.
    static void NumberLines(const char* data, std::size_t size, std::size_t from,
                            const LinesBefore& before, TriggerCommand* commands, std::size_t count)
    {
        std::size_t breaks = before.breaks;
        std::size_t lineStart = before.lineStart;
        std::size_t at = from;
        for (std::size_t i = 0; i < count; ++i)
        {
            TriggerCommand& command = commands[i];
            const std::size_t to = command.offset;
            for (; to - at >= kWidth && size - at >= kWidth + 1; at += kWidth)
                Take(BreakEnds(data + at), at, breaks, lineStart);
            if (size - at >= kWidth + 1)
                Take(BreakEnds(data + at) & ((std::uint64_t{1} << (to - at)) - 1), at, breaks,
                     lineStart);
            else
                for (; at < to; ++at)
                    Take(BreakEndsAt(data, size, at) ? 1 : 0, at, breaks, lineStart);
            at = to;
            command.line = breaks + 1;
            command.lineStart = lineStart;
        }
    }

    // Counts the breaks that end at the set bits (bit k: at + k) and moves
    // lineStart past the last of them.
    static void Take(std::uint64_t bits, std::size_t at, std::size_t& breaks,
                     std::size_t& lineStart)
    {
        breaks += static_cast<std::size_t>(__builtin_popcountll(bits));
        const std::size_t next = at + 64 - static_cast<std::size_t>(__builtin_clzll(bits | 1));
        lineStart = bits != 0 ? next : lineStart;
    }

    static constexpr ScanKernels kKernels = {MarkPatterns, FindFirst, CountLineBreaks,
                                             FindLastLineBreak, NumberLines};
};

} // namespace
} // namespace quorrin

#endif
