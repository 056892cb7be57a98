// The AArch64 NEON set of the scanner's byte loops. NEON is part of every
// AArch64 processor, so the kernel table offers it wherever this file is
// built.
#include "ScanKernels.h"

#if defined(__aarch64__)
#include <arm_neon.h>

#include "ScanVectors.h"

namespace quorrin
{

namespace
{

struct NeonLanes : Lanes<16>
{
    // NEON has no instruction that gathers one bit per lane: each lane keeps
    // its own bit of a byte, and each half is summed across.
    template <typename Mask>
    static std::uint64_t Bits(Mask mask)
    {
        static const uint8x16_t kLaneBits = {1, 2, 4, 8, 16, 32, 64, 128,
                                             1, 2, 4, 8, 16, 32, 64, 128};
        const uint8x16_t bits = vandq_u8(reinterpret_cast<uint8x16_t>(mask), kLaneBits);
        return std::uint64_t{vaddv_u8(vget_low_u8(bits))} |
               std::uint64_t{vaddv_u8(vget_high_u8(bits))} << 8;
    }
};

} // namespace

extern const ScanKernels kNeonKernels;
const ScanKernels kNeonKernels = Vectors<NeonLanes>::kKernels;

} // namespace quorrin

#endif
