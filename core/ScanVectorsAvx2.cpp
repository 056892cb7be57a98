// The AVX2 set of the scanner's byte loops. Only this file is built for
// AVX2, and only what it defines after the target switch below; the kernel
// table (ScanKernels.cpp) offers it only on processors that have AVX2.
#include "ScanKernels.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

#include "ScanVectors.h"

namespace quorrin
{

namespace
{

struct Avx2Lanes : Lanes<32>
{
    template <typename Mask>
    static std::uint64_t Bits(Mask mask)
    {
        return static_cast<std::uint32_t>(_mm256_movemask_epi8(reinterpret_cast<__m256i>(mask)));
    }
};

} // namespace

extern const ScanKernels kAvx2Kernels;
const ScanKernels kAvx2Kernels = Vectors<Avx2Lanes>::kKernels;

} // namespace quorrin

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#endif
