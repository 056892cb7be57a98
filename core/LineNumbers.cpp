/*
 * Counts set bits in the break marks a word at a time, resuming at each command where the last one
 * stopped, so offsets must not fall.
 */
#include "LineNumbers.h"

#include <algorithm>

namespace quorrin
{

void NumberLines(const std::uint64_t* breakEnds, std::size_t from, const LinesBefore& before,
                 TriggerCommand* commands, std::size_t count)
{
    std::size_t line = before.breaks + 1;
    std::size_t lineStart = before.lineStart;
    std::size_t counted = 0; // the places from `from` counted so far
    for (std::size_t i = 0; i < count; ++i)
    {
        TriggerCommand& command = commands[i];
        const std::size_t upTo = command.offset - from;
        while (counted < upTo)
        {
            const std::size_t end = std::min(upTo, (counted / 64 + 1) * 64);
            const std::size_t take = end - counted;
            std::uint64_t bits = breakEnds[counted / 64] >> (counted % 64);
            // Shifting by 64 is undefined, so a full word skips the mask.
            if (take < 64)
                bits &= (std::uint64_t{1} << take) - 1;
            if (bits != 0)
            {
                line += static_cast<std::size_t>(__builtin_popcountll(bits));
                // One past the byte of the highest mark: with counted 0 and bit 9 highest, 64 - 54
                // gives from + 10.
                lineStart = from + counted + 64 - static_cast<std::size_t>(__builtin_clzll(bits));
            }
            counted = end;
        }
        command.line = line;
        command.lineStart = lineStart;
    }
}

} // namespace quorrin
