#include "ChunkPipeline.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace quorrin
{

namespace
{

// Slots beyond one per thread keep the other threads busy while the calling
// thread works on a chunk of its own instead of delivering.
constexpr std::size_t kSpareSlots = 8;

class PipelineRun
{
public:
    PipelineRun(ChunkJob& job, const PipelineShape& shape) : m_job(job), m_shape(shape) {}

    void Run()
    {
        const unsigned threads = static_cast<unsigned>(
            std::clamp<std::size_t>(m_shape.threads, 1, m_shape.chunks));
        MakeRoom(std::min(std::size_t{threads} + kSpareSlots, m_shape.chunks));
        m_surveyDone.assign(m_shape.surveyTasks, false);
        if (m_shape.surveyTasks == 0)
            m_linked = m_job.Link(0);
        std::vector<std::thread> helpers = StartHelpers(
            std::min<std::size_t>(threads, m_slots + 1));
        SetAndNotify(m_go);
        DeliverLoop();
        SetAndNotify(m_stop);
        for (std::thread& helper : helpers)
            helper.join();
        if (m_failure)
            std::rethrow_exception(m_failure);
    }

private:
    using Lock = std::unique_lock<std::mutex>;

    // The calling thread's scratch and one slot, or the failure; then as
    // many more slots as memory gives.
    void MakeRoom(std::size_t wantedSlots)
    {
        m_job.AddWorker();
        m_job.AddSlot();
        m_slots = 1;
        try
        {
            for (; m_slots < wantedSlots; ++m_slots)
                m_job.AddSlot();
        }
        catch (const std::bad_alloc&)
        {
        }
        m_ready.assign(m_slots, false);
    }

    // Threads 1 to count - 1, as many as their scratch and the system allow.
    std::vector<std::thread> StartHelpers(std::size_t count)
    {
        std::vector<std::thread> helpers;
        for (unsigned t = 1; t < count; ++t)
        {
            try
            {
                m_job.AddWorker();
                helpers.emplace_back([this, t] { WorkerLoop(t); });
            }
            catch (const std::bad_alloc&)
            {
                break;
            }
            catch (const std::system_error&)
            {
                break; // no more threads to be had
            }
        }
        return helpers;
    }

    void SetAndNotify(bool& flag)
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            flag = true;
        }
        m_workAvailable.notify_all();
    }

    // One piece of work for this thread, with the lock held on entry and on
    // return; false when there is none now. A linked chunk comes before a
    // survey, so that the chunks surveyed are processed while the next are
    // still being read.
    bool DoWork(Lock& lock, unsigned worker)
    {
        if (!m_go)
            return false;
        const bool processable = m_processNext < m_linked &&
                                 m_processNext < m_deliverNext + m_slots;
        if (!processable && m_surveyNext < m_shape.surveyTasks)
        {
            const std::size_t task = m_surveyNext++;
            lock.unlock();
            m_job.Survey(task);
            lock.lock();
            Surveyed(task);
            return true;
        }
        if (!processable)
            return false;
        const std::size_t chunk = m_processNext++;
        const std::size_t slot = chunk % m_slots;
        lock.unlock();
        m_job.Process(chunk, slot, worker);
        lock.lock();
        m_ready[slot] = true;
        if (chunk == m_deliverNext)
            m_chunkDone.notify_one();
        return true;
    }

    // With the lock held: links what the surveys done from the first allow.
    void Surveyed(std::size_t task)
    {
        m_surveyDone[task] = true;
        const std::size_t before = m_surveyedFromFirst;
        while (m_surveyedFromFirst < m_shape.surveyTasks && m_surveyDone[m_surveyedFromFirst])
            ++m_surveyedFromFirst;
        if (m_surveyedFromFirst == before)
            return;
        const std::size_t linked = m_job.Link(m_surveyedFromFirst);
        if (linked == m_linked)
            return;
        m_linked = linked;
        m_workAvailable.notify_all();
        m_chunkDone.notify_all();
    }

    // Stops every thread; the calling thread throws the first failure on.
    void Fail()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_failure)
            m_failure = std::current_exception();
        m_stop = true;
        m_workAvailable.notify_all();
        m_chunkDone.notify_all();
    }

    void WorkerLoop(unsigned worker)
    {
        try
        {
            Lock lock(m_mutex);
            while (!m_stop && m_processNext < m_shape.chunks)
                if (!DoWork(lock, worker))
                    m_workAvailable.wait(lock);
        }
        catch (...)
        {
            Fail();
        }
    }

    // The calling thread delivers each chunk in order, and works on the
    // next ones while it waits.
    void DeliverLoop()
    {
        try
        {
            Lock lock(m_mutex);
            while (!m_stop && m_deliverNext < m_shape.chunks)
            {
                const std::size_t slot = m_deliverNext % m_slots;
                if (m_ready[slot])
                {
                    lock.unlock();
                    const bool more = m_job.Deliver(m_deliverNext, slot);
                    lock.lock();
                    m_ready[slot] = false;
                    ++m_deliverNext;
                    m_stop = m_stop || !more;
                    // A slot for one more chunk.
                    m_workAvailable.notify_one();
                    continue;
                }
                if (!DoWork(lock, 0))
                    m_chunkDone.wait(lock);
            }
        }
        catch (...)
        {
            Fail();
        }
    }

    ChunkJob& m_job;
    const PipelineShape m_shape;
    std::size_t m_slots = 0;

    std::mutex m_mutex;
    std::condition_variable m_workAvailable; // the helpers wait here
    std::condition_variable m_chunkDone;     // the calling thread waits here
    // Set once every thread is started: making a thread's stack waits for
    // pages being mapped in, so nothing is mapped in before.
    bool m_go = false;
    std::size_t m_surveyNext = 0;
    std::vector<bool> m_surveyDone;      // per survey task
    std::size_t m_surveyedFromFirst = 0; // the tasks done without a gap
    std::size_t m_linked = 0;            // the chunks that may be processed
    std::size_t m_processNext = 0;
    std::size_t m_deliverNext = 0;
    std::vector<bool> m_ready; // per slot: processed, not yet delivered
    bool m_stop = false;
    std::exception_ptr m_failure;
};

} // namespace

void RunChunkPipeline(ChunkJob& job, const PipelineShape& shape)
{
    if (shape.chunks == 0)
        return;
    PipelineRun(job, shape).Run();
}

} // namespace quorrin
