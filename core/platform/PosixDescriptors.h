// What the POSIX platform files share: descriptors and how they are numbered,
// opening without waiting, and a file's status as facts.
#ifndef QUORRIN_CORE_PLATFORM_POSIXDESCRIPTORS_H
#define QUORRIN_CORE_PLATFORM_POSIXDESCRIPTORS_H

#include "Platform.h"

#include <sys/stat.h>

namespace quorrin::platform
{

inline int Fd(const File& file)
{
    return static_cast<int>(file.Native());
}

// The first descriptor that is not standard input, output or error.
inline constexpr int kFirstOwn = 3;

// A descriptor of a file of our own never takes the number of a standard
// one that the process was started without: what is written to standard
// output must not reach it, and a path naming standard output must not name
// it. A new descriptor is moved above them; -1 stays -1, with errno.
int AboveStandard(int fd);

// Opens path in folder (AT_FDCWD: the current one) without blocking, then
// makes the descriptor blocking again, so that later reads and writes wait
// as usual. 0 or the error.
int OpenNonBlockingAt(int folder, const char* path, int flags, File& file);

void FactsOf(const struct stat& info, FileFacts& facts);

} // namespace quorrin::platform

#endif
