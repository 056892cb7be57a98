#include "ScriptReader.h"

#include "LargeBuffer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

namespace quorrin
{

namespace
{

std::function<void(const char*)>& ReadHook()
{
    static std::function<void(const char*)> hook;
    return hook;
}

void ReadPoint(const char* stage)
{
    if (ReadHook())
        ReadHook()(stage);
    else
        platform::ReadPausePointForTests(stage);
}

ReadResult Changed()
{
    return {ReadStatus::Changed, EIO};
}

// Reads on from used to the end of the file into the room bytes has,
// doubling it whenever it fills (the file grew while being read, or its
// size was unknown); used ends as the number of bytes read.
ReadResult ReadToEnd(platform::File& file, std::string& bytes, std::size_t& used)
{
    for (;;)
    {
        if (used == bytes.size())
        {
            if (bytes.size() > bytes.max_size() / 2)
                return {ReadStatus::TooLarge, 0};
            bytes.resize(bytes.size() * 2);
        }
        std::size_t got = 0;
        if (const int error = platform::ReadSome(file, bytes.data() + used, bytes.size() - used,
                                                 got))
            return {ReadStatus::ReadError, error};
        if (got == 0)
            return {ReadStatus::Ok, 0};
        used += got;
    }
}

// When the size is known, from the moment it was taken.
ReadResult ReadInto(platform::File& file, std::string& bytes, bool sized, std::uint64_t size)
{
    // One byte more than the file holds, so that its end is seen without
    // growing the buffer.
    std::size_t capacity = std::size_t{64} * 1024;
    if (sized)
    {
        if (size >= bytes.max_size())
            return {ReadStatus::TooLarge, 0};
        capacity = static_cast<std::size_t>(size) + 1;
    }
    ReserveLarge(bytes, capacity);
    bytes.resize(capacity);
    std::size_t used = 0;
    if (const ReadResult read = ReadToEnd(file, bytes, used); read.status != ReadStatus::Ok)
        return read;
    if (sized && used < size)
        return Changed();
    bytes.resize(used);
    ReadPoint("loaded");
    return {ReadStatus::Ok, 0};
}

// Guards a read against memory running out: the bytes are then let go.
template <typename Read>
ReadResult ReadOrTooLarge(std::string& bytes, Read read)
{
    bytes.clear();
    ReadResult result{ReadStatus::TooLarge, 0};
    try
    {
        result = read();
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

ReadResult ReadSized(platform::File& file, std::string& bytes)
{
    std::uint64_t size = 0;
    const bool sized = platform::SizeOf(file, size);
    ReadPoint("sized");
    return ReadOrTooLarge(bytes, [&] { return ReadInto(file, bytes, sized, size); });
}

// Maps the file as it is now; as it grows meanwhile, maps it again.
ReadResult MapGrowing(platform::File& file, std::uint64_t size, platform::MappedFile& mapped)
{
    for (int attempt = 0;; ++attempt)
    {
        if (size > std::numeric_limits<std::size_t>::max())
            return {ReadStatus::TooLarge, 0};
        if (const int error = platform::MapForReading(file, static_cast<std::size_t>(size), mapped))
            return {error == ENOMEM ? ReadStatus::TooLarge : ReadStatus::ReadError, error};
        std::uint64_t now = 0;
        if (!platform::SizeOf(file, now) || now < size)
            return Changed();
        if (now == size || attempt == 3)
            return {ReadStatus::Ok, 0};
        size = now;
    }
}

} // namespace

ReadResult OpenScript(const char* path, platform::File& file)
{
    const int error = platform::OpenForReading(path, file);
    return {error ? ReadStatus::OpenError : ReadStatus::Ok, error};
}

ReadResult ReadWholeScript(platform::File& file, std::string& bytes)
{
    return ReadSized(file, bytes);
}

ReadResult LoadScript(platform::File& file, ScriptBytes& bytes)
{
    bytes.m_mapped = platform::MappedFile();
    std::string().swap(bytes.m_read);
    std::uint64_t size = 0;
    // A size the system does not know (0 for some special files) is found
    // by reading.
    if (!platform::SizeOf(file, size))
        return ReadSized(file, bytes.m_read);
    ReadPoint("sized");
    const ReadResult mapped = MapGrowing(file, size, bytes.m_mapped);
    if (mapped.status == ReadStatus::ReadError)
    {
        // Not mapped here: read the file instead, from the size first taken.
        bytes.m_mapped = platform::MappedFile();
        return ReadOrTooLarge(bytes.m_read,
                              [&] { return ReadInto(file, bytes.m_read, true, size); });
    }
    if (mapped.status != ReadStatus::Ok)
    {
        bytes.m_mapped = platform::MappedFile();
        return mapped;
    }
    ReadPoint("loaded");
    return mapped;
}

ReadResult CheckUnchanged(const platform::File& file, const ScriptBytes& bytes)
{
    if (!bytes.m_mapped.Data())
        return {ReadStatus::Ok, 0};
    std::uint64_t now = 0;
    if (bytes.m_mapped.CutShort() || !platform::SizeOf(file, now) || now < bytes.m_mapped.Size())
        return Changed();
    return {ReadStatus::Ok, 0};
}

void SetReadHookForTests(std::function<void(const char* stage)> hook)
{
    ReadHook() = std::move(hook);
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
    if (const ReadResult read = ReadToEnd(stream, bytes, used); read.status != ReadStatus::Ok)
        return read;
    bytes.resize(used);
    return {ReadStatus::Ok, 0};
}

} // namespace

ReadResult ReadWholeStream(platform::File& stream, std::string& bytes)
{
    return ReadOrTooLarge(bytes, [&] { return ReadStreamInto(stream, bytes); });
}

std::string ReadFailureReason(const ReadResult& result)
{
    if (result.status == ReadStatus::TooLarge)
        return "script too large for memory";
    if (result.status == ReadStatus::Changed)
        return "changed while being read";
    if (result.error == EINVAL)
        return "not a regular file";
    return std::strerror(result.error);
}

} // namespace quorrin
