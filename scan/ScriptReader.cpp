/*
 * Opens a script without blocking and loads the rest of its stream into one string. The open
 * checks the descriptor it already holds, so the file checked is the file read. The read sizes its
 * buffer from the file's length but trusts only what fread delivers, and reports failure through a
 * status, with errno kept for the message.
 */
#include "ScriptReader.h"

#include "LargeBuffer.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace quorrin
{

std::FILE* OpenScriptFile(const char* path)
{
    // O_NONBLOCK keeps the open itself from waiting for a FIFO's writer.
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return nullptr;
    struct stat info = {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
    {
        const int error = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        // Set after close(), which may change errno itself.
        errno = error;
        return nullptr;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    std::FILE* stream = ::fdopen(fd, "rb");
    if (!stream)
    {
        const int error = errno;
        ::close(fd);
        errno = error;
    }
    return stream;
}

ReadStatus ReadWholeStream(std::FILE* stream, std::string& bytes)
{
    bytes.clear();
    try
    {
        std::size_t capacity = std::size_t{64} * 1024;
        struct stat info = {};
        const long start = std::ftell(stream);
        if (::fstat(::fileno(stream), &info) == 0 && info.st_size > 0)
        {
            const auto size = static_cast<unsigned long long>(info.st_size);
            // Only the unread rest needs room: a 1000-byte file read from position 200 gets 801
            // bytes. A position past the end counts as the end, so the subtraction cannot wrap.
            const auto done = start > 0 ? static_cast<unsigned long long>(start) : 0ULL;
            if (size > bytes.max_size())
                return ReadStatus::TooLarge;
            // One byte more than the file holds, so that its end is seen
            // without growing the buffer.
            capacity = static_cast<std::size_t>(size - (done < size ? done : size)) + 1;
        }
        std::size_t used = 0;
        ReserveLarge(bytes, capacity);
        bytes.resize(capacity);
        for (;;)
        {
            // A full buffer means there may be more, so it doubles and reads on; a short count
            // means end or error, which ferror tells apart below.
            used += std::fread(bytes.data() + used, 1, bytes.size() - used, stream);
            if (used < bytes.size())
                break;
            // The file grew while being read, or its size was unknown.
            if (bytes.size() > bytes.max_size() / 2)
            {
                std::string().swap(bytes);
                return ReadStatus::TooLarge;
            }
            bytes.resize(bytes.size() * 2);
        }
        if (std::ferror(stream))
        {
            const int error = errno;
            // Swapping frees the partial content, and errno is saved around it for the caller.
            std::string().swap(bytes);
            errno = error;
            return ReadStatus::ReadError;
        }
        bytes.resize(used);
        return ReadStatus::Ok;
    }
    catch (const std::bad_alloc&)
    {
        std::string().swap(bytes);
        return ReadStatus::TooLarge;
    }
    catch (const std::length_error&)
    {
        std::string().swap(bytes);
        return ReadStatus::TooLarge;
    }
}

std::string ReadFailureReason(ReadStatus status, int error)
{
    if (status == ReadStatus::TooLarge)
        return "script too large for memory";
    // Matches the EINVAL that OpenScriptFile sets for a FIFO or device; strerror would only say
    // that an argument is invalid.
    if (error == EINVAL)
        return "not a regular file";
    return std::strerror(error);
}

} // namespace quorrin
