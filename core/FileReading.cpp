/*
 * Reads a file in a loop into a string that is cut to the bytes received, and turns allocation
 * exceptions into an error code.
 */
#include "FileReading.h"

#include "LargeBuffer.h"

#include <cerrno>
#include <new>
#include <stdexcept>

namespace quorrin
{

namespace
{

int Read(platform::File& file, std::uint64_t expected, std::string& bytes)
{
    // One byte more than expected, so that the end is seen without growing
    // the buffer.
    std::size_t capacity = std::size_t{64} * 1024;
    // Also keeps the + 1 below from overflowing.
    if (expected >= bytes.max_size())
        return ENOMEM;
    if (expected > 0)
        capacity = static_cast<std::size_t>(expected) + 1;
    ReserveLarge(bytes, capacity);
    bytes.resize(capacity);
    std::size_t used = 0;
    for (;;)
    {
        // For 100 expected bytes the buffer has 101, so the read that finds the end still has
        // room. If the file has grown and fills all 101, the buffer doubles to 202.
        if (used == bytes.size())
        {
            if (bytes.size() > bytes.max_size() / 2)
                return ENOMEM;
            bytes.resize(bytes.size() * 2);
        }
        std::size_t got = 0;
        if (const int error = platform::ReadSome(file, bytes.data() + used, bytes.size() - used,
                                                 got))
            return error;
        if (got == 0)
            break;
        used += got;
    }
    bytes.resize(used);
    return 0;
}

} // namespace

int ReadToEnd(platform::File& file, std::uint64_t expected, std::string& bytes)
{
    bytes.clear();
    // Stands when Read throws.
    int error = ENOMEM;
    try
    {
        error = Read(file, expected, bytes);
    }
    catch (const std::bad_alloc&)
    {
    }
    catch (const std::length_error&)
    {
    }
    if (error)
        std::string().swap(bytes);
    return error;
}

} // namespace quorrin
