// Room for buffers the size of a whole script. Each page a buffer touches
// for the first time costs the system a fault; where the system has large
// pages, asking for them makes that one fault per 2 MiB instead of one per
// 4 KiB, which on a 64 MiB script is most of the time spent outside the scan.
//
// Promise: only advice to the system; contents, sizes and results are the
// same with or without it.
#ifndef QUORRIN_CORE_LARGEBUFFER_H
#define QUORRIN_CORE_LARGEBUFFER_H

#include "platform/Platform.h"

#include <cstddef>

namespace quorrin
{

// Reserves room for count elements, then advises large pages for it.
template <typename Container>
void ReserveLarge(Container& container, std::size_t count)
{
    container.reserve(count);
    platform::AdviseLargeBuffer(container.data(), container.capacity() * sizeof(*container.data()));
}

} // namespace quorrin

#endif
