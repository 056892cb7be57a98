// The portable and 16-lane forms of the scanner's byte loops, and the choice
// among all forms at run time.
#include "ScanVectors.h"

#if defined(__x86_64__) || defined(__i386__)
#include <emmintrin.h>
#define QUORRIN_X86 1
#endif

namespace quorrin
{

#ifdef QUORRIN_X86
// ScanVectorsAvx2.cpp
const ScanKernels& Avx2Kernels();
#endif

namespace
{

// Builds anywhere GCC or Clang does: the lane bits are gathered one by one.
struct PortableLanes
{
    static constexpr std::size_t kWidth = 16;
    using Vec = unsigned char __attribute__((vector_size(16)));
    static Vec Load(const char* at)
    {
        Vec lanes;
        std::memcpy(&lanes, at, sizeof lanes);
        return lanes;
    }
    template <typename Mask>
    static std::uint64_t Bits(Mask mask)
    {
        std::uint64_t bits = 0;
        for (std::size_t k = 0; k < kWidth; ++k)
            bits |= std::uint64_t{mask[k] != 0} << k;
        return bits;
    }
};

#ifdef QUORRIN_X86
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

const char* VectorPathName(VectorPath path)
{
    switch (path)
    {
    case VectorPath::Portable:
        return "portable";
    case VectorPath::Lanes16:
        return "16 lanes";
    case VectorPath::Lanes32:
        return "32 lanes";
    }
    return "";
}

bool VectorPathSupported(VectorPath path)
{
#ifdef QUORRIN_X86
    if (path == VectorPath::Lanes32)
    {
        static const bool avx2 = __builtin_cpu_supports("avx2");
        return avx2;
    }
    return true;
#else
    return path == VectorPath::Portable;
#endif
}

VectorPath FastestVectorPath()
{
    for (VectorPath path : {VectorPath::Lanes32, VectorPath::Lanes16})
        if (VectorPathSupported(path))
            return path;
    return VectorPath::Portable;
}

const ScanKernels& KernelsFor(VectorPath path)
{
#ifdef QUORRIN_X86
    if (path == VectorPath::Lanes32 && VectorPathSupported(path))
        return Avx2Kernels();
    if (path != VectorPath::Portable)
        return Vectors<Sse2Lanes>::kKernels;
#endif
    return Vectors<PortableLanes>::kKernels;
}

} // namespace quorrin
