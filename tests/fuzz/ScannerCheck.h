// The checks the fuzzer makes on every input, and the normal test suite on
// every file of the fuzzer's seed corpus and findings: the scanner finds the
// same commands as the plain reading of the rules, and what must always hold
// of its results holds.
#ifndef QUORRIN_TESTS_FUZZ_SCANNERCHECK_H
#define QUORRIN_TESTS_FUZZ_SCANNERCHECK_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzzing
{

// Scans the bytes as a whole script with each kernel set, chunk size and
// thread count, or (everyTuning false, for the fuzzer's speed) with each
// set on one chunk and one other tuning that the bytes choose. Returns what
// is wrong, or an empty string when everything holds. Reads nothing outside
// data[0, size).
std::string CheckScanner(const std::uint8_t* data, std::size_t size, bool everyTuning = true);

} // namespace fuzzing

#endif
