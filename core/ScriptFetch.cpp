#include "ScriptFetch.h"

#include "platform/Platform.h"

#include <algorithm>
#include <new>
#include <system_error>

namespace quorrin
{

namespace
{

// As a plain copy reads (cat's buffer): larger reads came in later here, as
// each then waited for the system's read ahead instead of following it.
constexpr std::size_t kReadBytes = std::size_t{128} * 1024;
// Waiting scans are told of progress this often.
constexpr std::size_t kTellEvery = std::size_t{1024} * 1024;

} // namespace

ScriptFetch::~ScriptFetch()
{
    m_stop.store(true);
    if (m_thread.joinable())
        m_thread.join();
}

bool ScriptFetch::Start(const platform::File& file, std::size_t size)
{
    m_size = size;
    m_scratch.reset(new (std::nothrow) Page[kReadBytes / sizeof(Page)]);
    if (m_scratch)
    {
        try
        {
            m_thread = std::thread([this, &file] { Fetch(file); });
            return true;
        }
        catch (const std::system_error&)
        {
        }
    }
    m_ended = true; // so that no wait can last
    return false;
}

void ScriptFetch::Fetch(const platform::File& file)
{
    platform::AdviseReadInOrder(file);
    std::size_t done = 0;
    std::size_t told = 0;
    while (done < m_size && !m_stop.load())
    {
        std::size_t got = 0;
        if (platform::ReadAt(file, done, m_scratch[0].bytes, std::min(kReadBytes, m_size - done),
                             got) != 0 ||
            got == 0)
            break;
        done += got;
        if (done - told < kTellEvery && done < m_size)
            continue;
        told = done;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_fetched = done;
        }
        m_arrived.notify_all();
    }
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_ended = true;
    }
    m_arrived.notify_all();
}

void ScriptFetch::WaitFor(std::size_t end) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_arrived.wait(lock, [&] { return m_ended || m_fetched >= std::min(end, m_size); });
}

} // namespace quorrin
