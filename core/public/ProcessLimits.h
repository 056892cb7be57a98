// What the system allows this process, for a program that decides before it
// starts something whether that can work at all.
#ifndef QUORRIN_CORE_PROCESSLIMITS_H
#define QUORRIN_CORE_PROCESSLIMITS_H

#include <cstdint>

namespace quorrin
{

// The most address space the process may have, in bytes (its soft limit,
// as `ulimit -v` sets it); UINT64_MAX where it has none, as on Windows.
std::uint64_t AddressSpaceLimit();

} // namespace quorrin

#endif
