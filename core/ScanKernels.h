// The scanner's byte loops, one set per instruction set, and the one table
// of the sets this build holds. The scanner calls them through ScanKernels
// only; the tests and the fuzzer check each set against plain loops on
// buffers of exactly the input's size, so that a read past the end is caught.
//
// A new instruction set is one file of kernels (see ScanVectors.h) and one
// entry in the table in ScanKernels.cpp.
#ifndef QUORRIN_CORE_SCANKERNELS_H
#define QUORRIN_CORE_SCANKERNELS_H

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

// The line breaks of a range: how many end in it, and where the last of
// them ends (kNoMatch when none does).
struct LineBreakCount
{
    std::size_t count;
    std::size_t last;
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
    LineBreakCount (*countLineBreaks)(const char* data, std::size_t size, std::size_t from,
                                      std::size_t to);
    // Fills (to - from + 63) / 64 words, one bit where a break ends.
    void (*markLineBreaks)(const char* data, std::size_t size, std::size_t from, std::size_t to,
                           std::uint64_t* marks);
};

// One instruction set's kernels.
struct KernelSet
{
    const char* name;        // the instruction set: "portable", "sse2", "avx2"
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
