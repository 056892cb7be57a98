// POSIX: mapped files, advice about memory, and the processors this process
// may run on.
#include "PosixDescriptors.h"

#include <cerrno>
#include <sched.h>
#include <sys/mman.h>
#include <unistd.h>

namespace quorrin::platform
{

MappedFile::~MappedFile()
{
    Unmap();
}

void MappedFile::Unmap()
{
    if (!m_data)
        return;
    ::munmap(const_cast<char*>(m_data), m_size);
    m_data = nullptr;
    m_size = 0;
}

int MapForReading(const File& file, std::size_t size, MappedFile& mapped)
{
    if (size == 0)
        return EINVAL;
    void* data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, Fd(file), 0);
    if (data == MAP_FAILED)
        return errno;
    mapped.Unmap();
    mapped.m_data = static_cast<const char*>(data);
    mapped.m_size = size;
    return 0;
}

std::uintptr_t PageSize()
{
    static const std::uintptr_t size = [] {
        const long page = ::sysconf(_SC_PAGESIZE);
        return page > 0 ? static_cast<std::uintptr_t>(page) : std::uintptr_t{4096};
    }();
    return size;
}

bool ZeroPages(std::uintptr_t begin, std::uintptr_t end)
{
    return ::mmap(reinterpret_cast<void*>(begin), end - begin, PROT_READ,
                  MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) != MAP_FAILED;
}

void AdviseReadSoon(const void* data, std::size_t size)
{
#ifdef MADV_POPULATE_READ
    const auto begin = reinterpret_cast<std::uintptr_t>(data) & ~(PageSize() - 1);
    const auto end = reinterpret_cast<std::uintptr_t>(data) + size;
    // Refused advice (an older kernel) changes nothing; pages past the end
    // of a file that shrank are left for the read to find.
    if (size > 0)
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_READ);
#else
    (void)data;
    (void)size;
#endif
}

bool LooksResident(const void* data, std::size_t size)
{
    if (size == 0)
        return true;
    const std::uintptr_t page = PageSize();
    const auto begin = reinterpret_cast<std::uintptr_t>(data) & ~(page - 1);
    const auto last = (reinterpret_cast<std::uintptr_t>(data) + size - 1) & ~(page - 1);
    // The first page, one in the middle and the last.
    const std::uintptr_t samples[] = {begin, (begin + (last - begin) / 2) & ~(page - 1), last};
    for (const std::uintptr_t at : samples)
    {
        unsigned char resident = 0;
        if (::mincore(reinterpret_cast<void*>(at), page, &resident) != 0)
            return true; // cannot tell
        if ((resident & 1) == 0)
            return false;
    }
    return true;
}

void AdviseLargeBuffer(void* data, std::size_t size)
{
#ifdef MADV_HUGEPAGE
    // One fault per 2 MiB page instead of one per 4 KiB.
    constexpr std::uintptr_t kHugePage = std::uintptr_t{2} * 1024 * 1024;
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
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

unsigned UsableProcessors()
{
#ifdef __linux__
    // The affinity mask, so that `taskset` and container limits count.
    cpu_set_t usable;
    CPU_ZERO(&usable);
    if (::sched_getaffinity(0, sizeof usable, &usable) == 0 && CPU_COUNT(&usable) > 0)
        return static_cast<unsigned>(CPU_COUNT(&usable));
#endif
    const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<unsigned>(online) : 1u;
}

} // namespace quorrin::platform
