// The chunk pipeline on its own: every chunk delivered once and in order
// whatever the threads do, the survey done and linked before any chunk,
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
    RecordingJob(std::size_t surveyTasks, std::size_t roomForSlots, std::size_t roomForWorkers)
        : m_surveyed(surveyTasks),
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
    void Link() override
    {
        for (int count : m_surveyed)
            linkedAfterSurvey = linkedAfterSurvey && count == 1;
        ++links;
    }
    void Process(std::size_t chunk, std::size_t slot, unsigned worker) override
    {
        processedBeforeLink = processedBeforeLink || links == 0;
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
    bool linkedAfterSurvey = true;
    std::atomic<bool> processedBeforeLink{false};
    std::atomic<bool> overwritten{false};
    std::atomic<bool> badWorker{false};
    bool misdelivered = false;
    std::set<std::thread::id> threadsSeen;

private:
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
    RecordingJob job(5, c.slots, c.workers);
    quorrin::RunChunkPipeline(job, {500, 5, c.threads});
    EXPECT_EQ(job.delivered, Upto(500));
    EXPECT_EQ(job.links, 1);
    EXPECT_TRUE(job.linkedAfterSurvey);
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

TEST(ChunkPipeline, StopsAfterTheChunkWhoseDeliveryRefuses)
{
    RecordingJob job(1, 100, 100);
    job.stopAt = 42;
    quorrin::RunChunkPipeline(job, {500, 1, 4});
    EXPECT_EQ(job.delivered, Upto(43));
}

TEST(ChunkPipeline, AFailureOnAnyThreadIsThrownOnTheCallingThread)
{
    for (unsigned threads : {1u, 4u})
    {
        RecordingJob job(1, 100, 100);
        job.failAt = 300;
        EXPECT_THROW(quorrin::RunChunkPipeline(job, {500, 1, threads}), std::runtime_error);
        EXPECT_LT(job.delivered.size(), 301u);
    }
}

TEST(ChunkPipeline, NoRoomForTheFirstSlotIsThrownOn)
{
    RecordingJob job(1, 0, 100);
    EXPECT_THROW(quorrin::RunChunkPipeline(job, {10, 1, 4}), std::bad_alloc);
    EXPECT_TRUE(job.delivered.empty());
}

} // namespace
