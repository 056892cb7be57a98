// The portable and SSE2 sets of the scanner's byte loops.
#include "ScanVectors.h"

#if defined(__x86_64__) || defined(__i386__)
#include <emmintrin.h>
#endif

namespace quorrin
{

namespace
{

// Builds anywhere GCC or Clang does: the lane bits are gathered one by one.
struct PortableLanes : Lanes<16>
{
    template <typename Mask>
    static std::uint64_t Bits(Mask mask)
    {
        std::uint64_t bits = 0;
        for (std::size_t k = 0; k < kWidth; ++k)
            bits |= std::uint64_t{mask[k] != 0} << k;
        return bits;
    }
};

#if defined(__x86_64__) || defined(__i386__)
// The same lanes, their bits gathered in one instruction.
struct Sse2Lanes : PortableLanes
{
    template <typename Mask>
    static std::uint64_t Bits(Mask mask)
    {
        return static_cast<std::uint32_t>(_mm_movemask_epi8(reinterpret_cast<__m128i>(mask)));
    }
};
#endif

} // namespace

extern const ScanKernels kPortableKernels;
const ScanKernels kPortableKernels = Vectors<PortableLanes>::kKernels;

#if defined(__x86_64__) || defined(__i386__)
extern const ScanKernels kSse2Kernels;
const ScanKernels kSse2Kernels = Vectors<Sse2Lanes>::kKernels;
#endif

} // namespace quorrin
