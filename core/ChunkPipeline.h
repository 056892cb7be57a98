// Runs a job over a sequence of chunks on several threads and hands the
// results back in order, on the calling thread. Two kinds of task: the
// survey tasks, in any order on any thread, and, for each chunk the job has
// linked from what the surveys before it found, its processing into one
// slot of a ring of results; the calling thread delivers the slots in chunk
// order, working on other tasks while it waits. A slot is used again only
// once delivered, so no more chunks are in flight than there are slots.
// Chunks are processed as soon as they are linked, while later parts are
// still surveyed: a script still coming from the disk is scanned as it comes.
//
// Promises: every survey task runs once; Link runs on one thread at a time,
// each time the survey tasks done from the first grow, and no chunk is
// processed before Link has said it may be; Deliver runs on the calling
// thread, in chunk order, for each chunk until one returns false. The job
// makes all its room (slots, each thread's scratch) on the calling thread
// before the work starts; where memory or threads run short, fewer slots and
// threads do the same work, down to one slot and the calling thread alone.
// An exception on any thread stops them all and is thrown on by
// RunChunkPipeline.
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
    // Survey tasks 0 to surveyed - 1 are done (more than at the call
    // before): how many chunks, from the first, may be processed now. Every
    // chunk once every task is done (surveyed 0 when there are none).
    virtual std::size_t Link(std::size_t surveyed) = 0;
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
