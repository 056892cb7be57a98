// Fetches an open file that is mapped but not in memory into the system's
// page cache, in order from its start, on a thread of its own, while the
// scan reads the part already fetched (ScriptArrival.h). Reading in order
// as a plain copy does lets the system read ahead of each read; the mapping's
// own faults, or one request for the whole mapping, wait for each piece in
// turn, and the scan waited for all of them before it began.
//
// Promises: nothing is changed but which pages are in memory; a read that
// fails or finds the file shorter ends the fetch (the scan then reads the
// rest as it comes, and the loader's own checks report the change). The
// file must stay open until the fetch is destroyed, which stops it within
// one read. Start throws nothing.
#ifndef QUORRIN_CORE_SCRIPTFETCH_H
#define QUORRIN_CORE_SCRIPTFETCH_H

#include "ScriptArrival.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>

namespace quorrin
{

namespace platform
{
class File;
} // namespace platform

class ScriptFetch final : public ScriptArrival
{
public:
    ScriptFetch() = default;
    ~ScriptFetch() override;
    ScriptFetch(const ScriptFetch&) = delete;
    ScriptFetch& operator=(const ScriptFetch&) = delete;

    // Starts fetching the first size bytes of file; false when no thread or
    // no room for one could be had (nothing is then fetched).
    bool Start(const platform::File& file, std::size_t size);

    void WaitFor(std::size_t end) const override;

private:
    void Fetch(const platform::File& file);

    std::size_t m_size = 0;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_arrived;
    std::size_t m_fetched = 0; // the bytes in memory, from the start
    bool m_ended = false;
    std::atomic<bool> m_stop{false};
    // Where each read goes, on pages of its own: the system's copy into a
    // buffer that starts mid-page ran at about half the speed.
    struct alignas(4096) Page
    {
        char bytes[4096];
    };
    std::unique_ptr<Page[]> m_scratch;
    std::thread m_thread;
};

} // namespace quorrin

#endif
