// The steps ScanScript takes, and the knobs that choose how it runs. Callers
// scan through ScanScript; these are here for the tests, the fuzzer and the
// benchmarks, which check each step on buffers of exactly the input's size
// (so that a read past the end is caught) and run every vector width, chunk
// size and thread count on the same inputs.
#ifndef QUORRIN_CORE_SCANSTEPS_H
#define QUORRIN_CORE_SCANSTEPS_H

#include "TriggerScanner.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quorrin
{

// One bit per place, bit i of word i / 64 for the place from + i: set where
// the pattern starts. A pattern starting before `to` may run past it.
struct PatternMarks
{
    std::uint64_t* keyword; // CHATSTR, any case
    std::uint64_t* closing; // IF, any case
    std::uint64_t* equals;  // =
    std::uint64_t* message; // MSG, any case
};

// The byte loops, one set per vector width. All take the whole script
// (data, size) and a range [from, to) within it, and read nothing outside
// the script.
struct ScanKernels
{
    // Fills (to - from + 63) / 64 words of each of the marks.
    void (*markPatterns)(const char* data, std::size_t size, std::size_t from, std::size_t to,
                         const PatternMarks& marks);
    // The first start in [from, to) of count lower-case letters in any
    // case, or ~0.
    std::size_t (*findFirst)(const char* letters, std::size_t count, const char* data,
                             std::size_t size, std::size_t from, std::size_t to);
    // The line breaks counted in [from, to): each LF, and each CR that no
    // LF follows (the byte after `to` may be looked at).
    std::size_t (*countLineBreaks)(const char* data, std::size_t size, std::size_t from,
                                   std::size_t to);
};

enum class VectorPath
{
    Portable, // the compiler's generic vectors, no processor-specific code
    Lanes16,  // 16 bytes at a time with the processor's own instructions (SSE2)
    Lanes32,  // 32 bytes at a time (AVX2), where the processor has them
};

inline constexpr VectorPath kAllVectorPaths[] = {VectorPath::Portable, VectorPath::Lanes16,
                                                 VectorPath::Lanes32};

const char* VectorPathName(VectorPath path);

// Whether this build and this processor can run the path.
bool VectorPathSupported(VectorPath path);

// The widest supported path: what ScanScript uses unless told otherwise.
VectorPath FastestVectorPath();

const ScanKernels& KernelsFor(VectorPath path);

// How ScanScript divides the work; any chunk size of at least one byte and
// any number of threads give the same results.
struct ScanTuning
{
    VectorPath path;
    std::size_t chunkBytes;
    unsigned threads; // 1: everything on the calling thread
};

// What ScanScript chooses, unless its options say otherwise, for a script of
// that size: one thread for small scripts, else as many as the process may
// run on.
ScanTuning DefaultTuning(std::size_t scriptSize);

} // namespace quorrin

#endif
