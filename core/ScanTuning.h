// How ScanScript divides its work, and a way in for the tests, the fuzzer
// and the benchmarks: they run every kernel set, chunk size and thread count
// on the same inputs, and the tests see the commands behind the list text.
// Callers that only want a list use ScanScript (TriggerScanner.h).
#ifndef QUORRIN_CORE_SCANTUNING_H
#define QUORRIN_CORE_SCANTUNING_H

#include "ScanKernels.h"
#include "TriggerScanner.h"

#include <cstddef>
#include <string_view>

namespace quorrin
{

// Any chunk size of at least one byte, any number of threads and any room
// give the same results.
struct ScanTuning
{
    const KernelSet* kernels;
    std::size_t chunkBytes;
    unsigned threads; // 1: everything on the calling thread
    // The room each chunk's entries have to begin with; 0 for what the
    // printer asks (ListPrinter::TextRoom).
    std::size_t textRoom = 0;
    // Chunks surveyed as one task, whose pages are mapped in at once; 0: as
    // many as make 2 MiB. Fewer let the tests link a small script in parts.
    std::size_t regionChunks = 0;
};

// What ScanScript chooses for a script of that size: one thread for small
// scripts, else as many as the process may run on.
ScanTuning DefaultTuning(std::size_t scriptSize);

// Sees each batch of commands on the calling thread, in the script's order,
// just before their list text goes to the sink.
class CommandObserver
{
public:
    virtual ~CommandObserver() = default;
    virtual void Seen(const TriggerCommand* commands, std::size_t count) = 0;
};

// ScanScript as tuned; observer, whole and arrival may be null.
std::size_t ScanScriptTuned(std::string_view script, const ListPrinter& printer, TextSink& sink,
                            const ScanTuning& tuning, CommandObserver* observer,
                            WholeScriptCheck* whole = nullptr,
                            const ScriptArrival* arrival = nullptr);

} // namespace quorrin

#endif
