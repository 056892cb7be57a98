// The scanner's byte loops, one set per instruction set, and the one table
// of the sets this build holds. The scanner calls them through ScanKernels
// only; the tests and the fuzzer check each set against plain loops on
// buffers of exactly the input's size, so that a read past the end is caught.
//
// A new instruction set is one file of kernels (see ScanVectors.h) and one
// entry in the table in ScanKernels.cpp.
#ifndef QUORRIN_CORE_SCANKERNELS_H
#define QUORRIN_CORE_SCANKERNELS_H

#include "TriggerCommand.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quorrin
{

// What a search answers when there is nothing to find.
inline constexpr std::size_t kNoMatch = ~std::size_t{0};

// One bit per place, bit i of word i / 64 for the place from + i: set where
// the pattern starts. A pattern starting before `to` may run past it.
struct PatternMarks
{
    std::uint64_t* keyword; // CHATSTR, any case
    std::uint64_t* closing; // IF, any case
    std::uint64_t* equals;  // =
    std::uint64_t* message; // MSG, any case
};

// What lies before a place: the line breaks, and where the line that runs
// into it starts.
struct LinesBefore
{
    std::size_t breaks;
    std::size_t lineStart;
};

// All take the whole script (data, size) and a range [from, to) within it,
// and read nothing outside the script. A break is counted at its last byte
// (LineBreaks.h), so the byte after `to` may be looked at.
struct ScanKernels
{
    // Fills (to - from + 63) / 64 words of each of the marks.
    void (*markPatterns)(const char* data, std::size_t size, std::size_t from, std::size_t to,
                         const PatternMarks& marks);
    // The first start in [from, to) of count lower-case letters in any
    // case, or kNoMatch.
    std::size_t (*findFirst)(const char* letters, std::size_t count, const char* data,
                             std::size_t size, std::size_t from, std::size_t to);
    std::size_t (*countLineBreaks)(const char* data, std::size_t size, std::size_t from,
                                   std::size_t to);
    // Where the last break in [from, to) ends, or kNoMatch.
    std::size_t (*findLastLineBreak)(const char* data, std::size_t size, std::size_t from,
                                     std::size_t to);
    // Fills in line and lineStart of commands[0, count), which stand in
    // order at or after from, given the lines before from.
    void (*numberLines)(const char* data, std::size_t size, std::size_t from,
                        const LinesBefore& before, TriggerCommand* commands, std::size_t count);
};

// One instruction set's kernels.
struct KernelSet
{
    const char* name;        // the instruction set: "portable", "sse2", "avx2", "neon"
    bool (*supportedHere)(); // whether this processor can run them
    const ScanKernels& kernels;
};

// The sets this build holds that this processor can run, the portable one
// first and the fastest last.
const std::vector<const KernelSet*>& KernelSetsHere();

const KernelSet& PortableKernelSet();
// What the scanner uses unless told otherwise.
const KernelSet& FastestKernelSet();

} // namespace quorrin

#endif
