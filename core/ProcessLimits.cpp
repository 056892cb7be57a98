/*
 * Hands the platform's address space limit to callers, unchanged.
 */
#include "ProcessLimits.h"

#include "platform/Platform.h"

namespace quorrin
{

std::uint64_t AddressSpaceLimit()
{
    return platform::AddressSpaceLimit();
}

} // namespace quorrin
