/*
 * Finds the part of a buffer that whole huge pages can back and passes it to madvise.
 */
#include "LargeBuffer.h"

#include <cstdint>
#include <sys/mman.h>

namespace quorrin
{

void AdviseHugePages(void* data, std::size_t size)
{
#ifdef MADV_HUGEPAGE
    constexpr std::uintptr_t kHugePage = std::uintptr_t{2} * 1024 * 1024;
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    // Rounds the start up and the end down: for 5 MiB starting at address 1 MiB, the advice covers
    // 2 MiB to 6 MiB.
    const std::uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t last = (begin + size) & ~(kHugePage - 1);
    // Refused advice (no huge pages on this system) changes nothing.
    if (last > first)
        ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)data;
    (void)size;
#endif
}

} // namespace quorrin
