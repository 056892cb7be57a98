// Where a script's bytes are still coming into memory while it is scanned
// (a mapped file being fetched from the disk in order, ScriptFetch.h): the
// scan waits for each stretch before it reads it, so that it follows the
// fetch instead of asking the disk for later parts out of order.
//
// Promises: WaitFor returns once the bytes before end are in memory, or at
// once when the fetch has ended for any reason (the bytes then come in as
// they are read, no less correct). Bytes past end may be read too; they are
// only slower to come. Called from any thread.
#ifndef QUORRIN_CORE_SCRIPTARRIVAL_H
#define QUORRIN_CORE_SCRIPTARRIVAL_H

#include <cstddef>

namespace quorrin
{

class ScriptArrival
{
public:
    virtual ~ScriptArrival() = default;
    virtual void WaitFor(std::size_t end) const = 0;
};

} // namespace quorrin

#endif
