// The line of each command of a chunk, and where that line starts, counted
// from the chunk's line-break marks: one running count over the chunk.
#ifndef QUORRIN_CORE_LINENUMBERS_H
#define QUORRIN_CORE_LINENUMBERS_H

#include "TriggerCommand.h"

#include <cstddef>
#include <cstdint>

namespace quorrin
{

// What lies before a chunk: the line breaks, and where the line that runs
// into the chunk starts.
struct LinesBefore
{
    std::size_t breaks = 0;
    std::size_t lineStart = 0;
};

// Fills line and lineStart of commands[0, count), in order, all at or after
// from. breakEnds has one bit per place from `from` (as the pattern marks),
// set where a line break ends, up to the last command's offset.
void NumberLines(const std::uint64_t* breakEnds, std::size_t from, const LinesBefore& before,
                 TriggerCommand* commands, std::size_t count);

} // namespace quorrin

#endif
