// The table of the scanner's kernel sets, and which of them run here.
#include "ScanKernels.h"

namespace quorrin
{

// ScanVectors.cpp, ScanVectorsAvx2.cpp, ScanVectorsNeon.cpp
extern const ScanKernels kPortableKernels;
#if defined(__x86_64__) || defined(__i386__)
extern const ScanKernels kSse2Kernels;
extern const ScanKernels kAvx2Kernels;
#endif
#if defined(__aarch64__)
extern const ScanKernels kNeonKernels;
#endif

namespace
{

bool Everywhere()
{
    return true;
}

#if defined(__x86_64__) || defined(__i386__)
bool HasAvx2()
{
    // The processor is asked once, on the first call; later calls reuse the answer.
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
}
#endif

// Plainest first, fastest last.
const KernelSet kKernelSets[] = {
    {"portable", Everywhere, kPortableKernels},
#if defined(__x86_64__) || defined(__i386__)
    {"sse2", Everywhere, kSse2Kernels},
    {"avx2", HasAvx2, kAvx2Kernels},
#endif
#if defined(__aarch64__)
    {"neon", Everywhere, kNeonKernels},
#endif
};

} // namespace

const std::vector<const KernelSet*>& KernelSetsHere()
{
    // Built on the first call and shared by later ones; the pointers stay good because they point
    // into the static table.
    static const std::vector<const KernelSet*> here = [] {
        std::vector<const KernelSet*> sets;
        for (const KernelSet& set : kKernelSets)
            if (set.supportedHere())
                sets.push_back(&set);
        return sets;
    }();
    return here;
}

const KernelSet& PortableKernelSet()
{
    // Relies on the portable entry staying first in the table.
    return kKernelSets[0];
}

const KernelSet& FastestKernelSet()
{
    // Never empty, since the portable set is supported everywhere. The table's order decides: on
    // x86 without AVX2 the list is portable, sse2, so this gives sse2.
    return *KernelSetsHere().back();
}

} // namespace quorrin
