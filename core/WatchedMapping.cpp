#include "WatchedMapping.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <iterator>
#include <utility>

namespace quorrin
{

namespace
{

// The mappings being read, each watched for a file that shrinks under it.
struct MappingGuard
{
    std::atomic<bool> taken{false};
    std::atomic<std::uintptr_t> begin{0};
    std::atomic<std::uintptr_t> end{0}; // page-rounded
    std::atomic<bool> cut{false};
};
static_assert(std::atomic<std::uintptr_t>::is_always_lock_free, "safe in a signal handler");

MappingGuard g_mappingGuards[8];
// Set before bus errors are caught, so that the reaction reads a plain value.
std::uintptr_t g_pageSize = 4096;

// Runs in a signal handler. A read past the end of a watched mapping finds
// zeros from the lost page on, is noted, and goes on; any other bus error
// is not ours.
bool OnBusError(std::uintptr_t at)
{
    for (MappingGuard& guard : g_mappingGuards)
    {
        const std::uintptr_t begin = guard.begin.load();
        const std::uintptr_t end = guard.end.load();
        if (begin == 0 || at < begin || at >= end)
            continue;
        guard.cut.store(true);
        return platform::ZeroPages(at & ~(g_pageSize - 1), end);
    }
    return false;
}

bool WatchingBusErrors()
{
    static const bool watching = [] {
        g_pageSize = platform::PageSize();
        return platform::CatchBusErrors(OnBusError);
    }();
    return watching;
}

} // namespace

WatchedMapping::WatchedMapping(WatchedMapping&& other) noexcept
    : m_mapped(std::move(other.m_mapped)),
      m_guard(std::exchange(other.m_guard, -1))
{
}

WatchedMapping& WatchedMapping::operator=(WatchedMapping&& other) noexcept
{
    if (this != &other)
    {
        Release();
        m_mapped = std::move(other.m_mapped);
        m_guard = std::exchange(other.m_guard, -1);
    }
    return *this;
}

WatchedMapping::~WatchedMapping()
{
    Release();
}

int WatchedMapping::Map(const platform::File& file, std::size_t size)
{
    if (size == 0)
        return EINVAL;
    if (!WatchingBusErrors())
        return ENOSYS;
    int slot = 0;
    for (bool free = false; slot < static_cast<int>(std::size(g_mappingGuards));
         ++slot, free = false)
        if (g_mappingGuards[slot].taken.compare_exchange_strong(free, true))
            break;
    if (slot == static_cast<int>(std::size(g_mappingGuards)))
        return ENOSYS;
    MappingGuard& guard = g_mappingGuards[slot];
    platform::MappedFile mapped;
    if (const int error = platform::MapForReading(file, size, mapped))
    {
        guard.taken.store(false);
        return error;
    }
    const auto begin = reinterpret_cast<std::uintptr_t>(mapped.Data());
    guard.cut.store(false);
    guard.end.store(begin + ((size + g_pageSize - 1) & ~(g_pageSize - 1)));
    guard.begin.store(begin);
    Release();
    m_mapped = std::move(mapped);
    m_guard = slot;
    return 0;
}

bool WatchedMapping::CutShort() const
{
    return m_guard >= 0 && g_mappingGuards[m_guard].cut.load();
}

void WatchedMapping::Release()
{
    if (m_guard < 0)
        return;
    MappingGuard& guard = g_mappingGuards[m_guard];
    guard.begin.store(0);
    guard.end.store(0);
    m_mapped = platform::MappedFile();
    guard.taken.store(false);
    m_guard = -1;
}

} // namespace quorrin
