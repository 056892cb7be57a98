// Runs a job over a sequence of chunks on several threads and hands the
// results back in order, on the calling thread. Two passes: first the survey
// tasks, in any order on any thread; once all are done and the job has
// linked what they found, each chunk is processed into one slot of a ring of
// results, and the calling thread delivers the slots in chunk order, working
// on later chunks while it waits. A slot is used again only once delivered,
// so no more chunks are in flight than there are slots.
//
// Promises: every survey task runs once; Link runs once, after them all and
// before any chunk is processed; Deliver runs on the calling thread, in chunk
// order, for each chunk until one returns false. The job makes all its room
// (slots, each thread's scratch) on the calling thread before the work
// starts; where memory or threads run short, fewer slots and threads do the
// same work, down to one slot and the calling thread alone. An exception on
// any thread stops them all and is thrown on by RunChunkPipeline.
#ifndef QUORRIN_CORE_CHUNKPIPELINE_H
#define QUORRIN_CORE_CHUNKPIPELINE_H

#include <cstddef>

namespace quorrin
{

class ChunkJob
{
public:
    virtual ~ChunkJob() = default;

    // Room for one more slot, or one more thread's scratch (the calling
    // thread's first); each throws std::bad_alloc when there is none.
    virtual void AddSlot() = 0;
    virtual void AddWorker() = 0;

    virtual void Survey(std::size_t task) = 0;
    virtual void Link() = 0;
    // worker: which scratch to use, 0 for the calling thread's.
    virtual void Process(std::size_t chunk, std::size_t slot, unsigned worker) = 0;
    // False stops the work: no later chunk is delivered.
    virtual bool Deliver(std::size_t chunk, std::size_t slot) = 0;
};

struct PipelineShape
{
    std::size_t chunks;
    std::size_t surveyTasks;
    unsigned threads; // wanted, the calling thread included
};

void RunChunkPipeline(ChunkJob& job, const PipelineShape& shape);

} // namespace quorrin

#endif
