// Windows: mappings (none), advice about memory, and the processors this
// process may run on.
#include "Platform.h"

#include <windows.h>

#include <cerrno>

namespace quorrin::platform
{

// Windows maps no files here: a mapped file that shrinks raises an
// exception on the next read of it, which only structured exception
// handling could turn into an error. Scripts are read instead.
MappedFile::~MappedFile() = default;

void MappedFile::Unmap() {}

int MapForReading(const File&, std::size_t, MappedFile&)
{
    return ENOSYS;
}

std::uintptr_t PageSize()
{
    SYSTEM_INFO info{};
    ::GetSystemInfo(&info);
    return info.dwPageSize;
}

void AdviseReadSoon(const void*, std::size_t)
{
    // Only mapped files would gain, and none are mapped.
}

bool LooksResident(const void*, std::size_t)
{
    // Nothing is mapped here, so nothing is to be fetched ahead.
    return true;
}

void AdviseLargeBuffer(void*, std::size_t)
{
    // Large pages need a privilege that programs are not given.
}

unsigned UsableProcessors()
{
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system) && process != 0)
        return static_cast<unsigned>(__builtin_popcountll(process));
    return 1;
}

} // namespace quorrin::platform
