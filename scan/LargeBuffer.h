// Room for buffers the size of a whole script. Each page a buffer touches
// for the first time costs the system a fault; asking for huge pages makes
// that one fault per 2 MiB instead of one per 4 KiB, which on a 64 MiB
// script is most of the time spent outside the scan itself.
//
// Promise: only advice to the system; contents, sizes and results are the
// same with or without it.
#ifndef QUORRIN_SCAN_LARGEBUFFER_H
#define QUORRIN_SCAN_LARGEBUFFER_H

#include <cstddef>

namespace quorrin
{

// Asks for huge pages for the whole 2 MiB pages inside [data, data + size).
void AdviseHugePages(void* data, std::size_t size);

// Reserves room for count elements, then advises huge pages for it.
template <typename Container>
void ReserveLarge(Container& container, std::size_t count)
{
    container.reserve(count);
    AdviseHugePages(container.data(), container.capacity() * sizeof(*container.data()));
}

} // namespace quorrin

#endif
