#include "ScriptReader.h"

#include "LargeBuffer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <stdexcept>

namespace quorrin
{

namespace
{

ReadResult ReadInto(platform::File& file, std::string& bytes)
{
    // One byte more than the file holds, so that its end is seen without
    // growing the buffer.
    std::size_t capacity = std::size_t{64} * 1024;
    std::uint64_t size = 0;
    if (platform::SizeOf(file, size))
    {
        if (size >= bytes.max_size())
            return {ReadStatus::TooLarge, 0};
        capacity = static_cast<std::size_t>(size) + 1;
    }
    ReserveLarge(bytes, capacity);
    bytes.resize(capacity);
    std::size_t used = 0;
    for (;;)
    {
        std::size_t got = 0;
        if (const int error = platform::ReadSome(file, bytes.data() + used, bytes.size() - used,
                                                 got))
            return {ReadStatus::ReadError, error};
        if (got == 0)
            break;
        used += got;
        if (used < bytes.size())
            continue;
        // The file grew while being read, or its size was unknown.
        if (bytes.size() > bytes.max_size() / 2)
            return {ReadStatus::TooLarge, 0};
        bytes.resize(bytes.size() * 2);
    }
    bytes.resize(used);
    return {ReadStatus::Ok, 0};
}

} // namespace

ReadResult OpenScript(const char* path, platform::File& file)
{
    const int error = platform::OpenForReading(path, file);
    return {error ? ReadStatus::OpenError : ReadStatus::Ok, error};
}

ReadResult ReadWholeScript(platform::File& file, std::string& bytes)
{
    bytes.clear();
    ReadResult result{ReadStatus::TooLarge, 0};
    try
    {
        result = ReadInto(file, bytes);
    }
    catch (const std::bad_alloc&)
    {
    }
    catch (const std::length_error&)
    {
    }
    if (result.status != ReadStatus::Ok)
        std::string().swap(bytes);
    return result;
}

// Standard input, kept apart from the reading of files: a stream's size is
// at most a hint, and what it holds up to its end is all there is.
namespace
{

ReadResult ReadStreamInto(platform::File& stream, std::string& bytes)
{
    // A redirected file tells its size: room for all of it, and one byte to
    // see the end, at once.
    std::size_t capacity = std::size_t{64} * 1024;
    std::uint64_t size = 0;
    if (platform::SizeOf(stream, size) && size < bytes.max_size())
        capacity = std::max(capacity, static_cast<std::size_t>(size) + 1);
    std::size_t used = 0;
    bytes.resize(capacity);
    for (;;)
    {
        if (used == bytes.size())
        {
            if (bytes.size() > bytes.max_size() / 2)
                return {ReadStatus::TooLarge, 0};
            bytes.resize(bytes.size() * 2);
        }
        std::size_t got = 0;
        if (const int error = platform::ReadSome(stream, bytes.data() + used, bytes.size() - used,
                                                 got))
            return {ReadStatus::ReadError, error};
        if (got == 0)
            break;
        used += got;
    }
    bytes.resize(used);
    return {ReadStatus::Ok, 0};
}

} // namespace

ReadResult ReadWholeStream(platform::File& stream, std::string& bytes)
{
    bytes.clear();
    ReadResult result{ReadStatus::TooLarge, 0};
    try
    {
        result = ReadStreamInto(stream, bytes);
    }
    catch (const std::bad_alloc&)
    {
    }
    catch (const std::length_error&)
    {
    }
    if (result.status != ReadStatus::Ok)
        std::string().swap(bytes);
    return result;
}

std::string ReadFailureReason(const ReadResult& result)
{
    if (result.status == ReadStatus::TooLarge)
        return "script too large for memory";
    if (result.error == EINVAL)
        return "not a regular file";
    return std::strerror(result.error);
}

} // namespace quorrin
