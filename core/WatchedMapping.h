// A file mapped into memory for the loader, watched so that a file that
// shrinks while mapped costs no crash: a read past its new end finds zeros
// where the lost pages were and goes on, and CutShort tells, so that the
// loader reports the file as changed rather than its bytes as read.
#ifndef QUORRIN_CORE_WATCHEDMAPPING_H
#define QUORRIN_CORE_WATCHEDMAPPING_H

#include "platform/Platform.h"

#include <cstddef>

namespace quorrin
{

// Move-only; unmapped when it goes.
class WatchedMapping
{
public:
    WatchedMapping() = default;
    WatchedMapping(WatchedMapping&& other) noexcept;
    WatchedMapping& operator=(WatchedMapping&& other) noexcept;
    WatchedMapping(const WatchedMapping&) = delete;
    WatchedMapping& operator=(const WatchedMapping&) = delete;
    ~WatchedMapping();

    // Maps the first size bytes (size > 0) of an open regular file, in place
    // of what was mapped before. 0, or the error: ENOMEM when there is no
    // room, ENOSYS where files are not mapped or a mapping cannot be
    // watched (then nothing is mapped).
    int Map(const platform::File& file, std::size_t size);

    const char* Data() const { return m_mapped.Data(); }
    std::size_t Size() const { return m_mapped.Size(); }
    // Whether a read found the file shorter than the mapping.
    bool CutShort() const;

private:
    void Release();

    platform::MappedFile m_mapped;
    int m_guard = -1; // the slot that watches the mapping
};

} // namespace quorrin

#endif
