// The chunk pipeline on its own: every chunk delivered once and in order
// whatever the threads do, no chunk processed before the surveys from the
// first have linked it,
// fewer slots and threads where their room runs short, a stop, and a
// failure on any thread thrown on the calling thread.
#include "ChunkPipeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <new>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace
{

// Records what the pipeline asks of it; each processed slot holds its chunk.
class RecordingJob : public quorrin::ChunkJob
{
public:
    RecordingJob(std::size_t chunks, std::size_t surveyTasks, std::size_t roomForSlots,
                 std::size_t roomForWorkers)
        : m_chunks(chunks),
          m_surveyed(surveyTasks),
          m_roomForSlots(roomForSlots),
          m_roomForWorkers(roomForWorkers)
    {
    }

    void AddSlot() override
    {
        if (m_slots.size() == m_roomForSlots)
            throw std::bad_alloc();
        m_slots.push_back(kEmpty);
    }
    void AddWorker() override
    {
        if (workers == m_roomForWorkers)
            throw std::bad_alloc();
        ++workers;
    }
    void Survey(std::size_t task) override { ++m_surveyed.at(task); }
    // Links the chunks in proportion to the tasks surveyed, all at the end,
    // checking that the tasks said to be done are so and were not before.
    std::size_t Link(std::size_t surveyed) override
    {
        for (std::size_t task = 0; task < m_surveyed.size(); ++task)
            linkedAsSurveyed = linkedAsSurveyed && (task >= surveyed || m_surveyed[task] == 1);
        linkedAsSurveyed = linkedAsSurveyed && (surveyed > m_lastSurveyed || m_surveyed.empty());
        m_lastSurveyed = surveyed;
        ++links;
        const std::size_t linked = m_surveyed.empty() ? m_chunks
                                                      : m_chunks * surveyed / m_surveyed.size();
        m_linked.store(linked);
        return linked;
    }
    void Process(std::size_t chunk, std::size_t slot, unsigned worker) override
    {
        processedBeforeLink = processedBeforeLink || chunk >= m_linked.load();
        if (worker >= workers)
            badWorker = true;
        if (chunk == failAt)
            throw std::runtime_error("chunk failed");
        // A slot still holding an undelivered chunk must not be reused.
        if (m_slots.at(slot) != kEmpty)
            overwritten = true;
        m_slots[slot] = chunk;
        if (chunk % 7 == 0)
            std::this_thread::yield();
        const std::lock_guard<std::mutex> lock(m_threadsMutex);
        threadsSeen.insert(std::this_thread::get_id());
    }
    bool Deliver(std::size_t chunk, std::size_t slot) override
    {
        if (std::this_thread::get_id() != m_caller || m_slots.at(slot) != chunk)
            misdelivered = true;
        m_slots[slot] = kEmpty;
        delivered.push_back(chunk);
        return chunk != stopAt;
    }

    static constexpr std::size_t kEmpty = ~std::size_t{0};
    std::size_t failAt = kEmpty;
    std::size_t stopAt = kEmpty;
    std::vector<std::size_t> delivered;
    std::atomic<int> links{0};
    unsigned workers = 0;
    bool linkedAsSurveyed = true;
    std::atomic<bool> processedBeforeLink{false};
    std::atomic<bool> overwritten{false};
    std::atomic<bool> badWorker{false};
    bool misdelivered = false;
    std::set<std::thread::id> threadsSeen;

private:
    const std::size_t m_chunks;
    std::size_t m_lastSurveyed = 0;
    std::atomic<std::size_t> m_linked{0};
    std::mutex m_threadsMutex;
    std::vector<std::atomic<int>> m_surveyed;
    std::vector<std::size_t> m_slots;
    std::size_t m_roomForSlots;
    unsigned m_roomForWorkers;
    const std::thread::id m_caller = std::this_thread::get_id();
};

std::vector<std::size_t> Upto(std::size_t count)
{
    std::vector<std::size_t> chunks;
    for (std::size_t chunk = 0; chunk < count; ++chunk)
        chunks.push_back(chunk);
    return chunks;
}

struct RoomCase
{
    std::size_t slots; // room for this many slots
    unsigned workers;  // and this many threads' scratch
    unsigned threads;  // wanted
};

class ChunkPipelineRoom : public testing::TestWithParam<RoomCase>
{
};

TEST_P(ChunkPipelineRoom, DeliversEveryChunkOnceInOrder)
{
    const RoomCase& c = GetParam();
    RecordingJob job(500, 5, c.slots, c.workers);
    quorrin::RunChunkPipeline(job, {500, 5, c.threads});
    EXPECT_EQ(job.delivered, Upto(500));
    EXPECT_GE(job.links, 1);
    EXPECT_LE(job.links, 5);
    EXPECT_TRUE(job.linkedAsSurveyed);
    EXPECT_FALSE(job.processedBeforeLink);
    EXPECT_FALSE(job.overwritten);
    EXPECT_FALSE(job.badWorker);
    EXPECT_FALSE(job.misdelivered);
    EXPECT_LE(job.threadsSeen.size(), std::min<std::size_t>({c.threads, c.workers, c.slots + 1}));
}

INSTANTIATE_TEST_SUITE_P(Cases, ChunkPipelineRoom,
                         testing::Values(RoomCase{100, 100, 1}, RoomCase{100, 100, 8},
                                         // Memory short: one slot, or the caller's scratch alone.
                                         RoomCase{1, 100, 8}, RoomCase{3, 100, 8},
                                         RoomCase{100, 1, 8}));

TEST(ChunkPipeline, WithoutSurveyTasksEveryChunkIsLinkedAtOnce)
{
    RecordingJob job(50, 0, 100, 100);
    quorrin::RunChunkPipeline(job, {50, 0, 4});
    EXPECT_EQ(job.delivered, Upto(50));
    EXPECT_EQ(job.links, 1);
    EXPECT_FALSE(job.processedBeforeLink);
}

TEST(ChunkPipeline, StopsAfterTheChunkWhoseDeliveryRefuses)
{
    RecordingJob job(500, 1, 100, 100);
    job.stopAt = 42;
    quorrin::RunChunkPipeline(job, {500, 1, 4});
    EXPECT_EQ(job.delivered, Upto(43));
}

TEST(ChunkPipeline, AFailureOnAnyThreadIsThrownOnTheCallingThread)
{
    for (unsigned threads : {1u, 4u})
    {
        RecordingJob job(500, 1, 100, 100);
        job.failAt = 300;
        EXPECT_THROW(quorrin::RunChunkPipeline(job, {500, 1, threads}), std::runtime_error);
        EXPECT_LT(job.delivered.size(), 301u);
    }
}

TEST(ChunkPipeline, NoRoomForTheFirstSlotIsThrownOn)
{
    RecordingJob job(10, 1, 0, 100);
    EXPECT_THROW(quorrin::RunChunkPipeline(job, {10, 1, 4}), std::bad_alloc);
    EXPECT_TRUE(job.delivered.empty());
}

} // namespace
