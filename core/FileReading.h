// Reading an open file to its end into memory: for the loader, and for a
// save that keeps a file's earlier bytes to put back.
#ifndef QUORRIN_CORE_FILEREADING_H
#define QUORRIN_CORE_FILEREADING_H

#include "platform/Platform.h"

#include <cstdint>
#include <string>

namespace quorrin
{

// Reads file from where it stands to its end into bytes, with room for
// expected bytes and one more made first (0: not known), growing whenever it
// fills. 0, ENOMEM when the bytes do not fit in memory, or the read's error;
// bytes is left empty on failure. Throws nothing.
int ReadToEnd(platform::File& file, std::uint64_t expected, std::string& bytes);

} // namespace quorrin

#endif
