// POSIX: descriptors, their numbers and their duplicates.
#include "PosixDescriptors.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace quorrin::platform
{

// Keeps the process's own descriptors numbered from 3 up, opens paths without waiting, and turns a
// stat result into FileFacts. New descriptors are either passed through AboveStandard or
// duplicated with kFirstOwn as the lowest number. The functions returning an error give 0 or an
// errno value, and set their File argument only on success.
int AboveStandard(int fd)
{
    if (fd < 0 || fd >= kFirstOwn)
        return fd;
    // Takes the lowest free number from 3 up: descriptor 1 becomes 3, or 4 if 3 is in use.
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, kFirstOwn);
    // close may overwrite errno, and callers read it when moved is -1.
    const int error = errno;
    static_cast<void>(::close(fd));
    errno = error;
    return moved;
}

int OpenNonBlockingAt(int folder, const char* path, int flags, File& file)
{
    const int fd = AboveStandard(::openat(folder, path, flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd < 0)
        return errno;
    // Owns fd from here, so the early return below closes it.
    File opened(fd);
    const int current = ::fcntl(fd, F_GETFL);
    if (current < 0 || ::fcntl(fd, F_SETFL, current & ~O_NONBLOCK) != 0)
        return errno;
    file = std::move(opened);
    return 0;
}

void FactsOf(const struct stat& info, FileFacts& facts)
{
    facts.kind = S_ISREG(info.st_mode)    ? FileKind::Regular
                 : S_ISDIR(info.st_mode)  ? FileKind::Folder
                 : S_ISLNK(info.st_mode)  ? FileKind::Link
                 : S_ISFIFO(info.st_mode) ? FileKind::Pipe
                                          : FileKind::Other;
    // st_size is signed; a negative one would turn into a huge unsigned size.
    facts.size = info.st_size > 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
    facts.links = static_cast<std::uint64_t>(info.st_nlink);
    facts.device = static_cast<std::uint64_t>(info.st_dev);
    facts.identity = static_cast<std::uint64_t>(info.st_ino);
    // Holds the file type bits as well as the permissions.
    facts.mode = static_cast<std::uint32_t>(info.st_mode);
    facts.owner = static_cast<std::uint32_t>(info.st_uid);
    facts.group = static_cast<std::uint32_t>(info.st_gid);
    facts.writableByAll = (info.st_mode & S_IWOTH) != 0;
    facts.sticky = (info.st_mode & S_ISVTX) != 0;
}

int File::Close()
{
    if (!IsOpen())
        return 0;
    // The number is given up before the result is known, so a failed close is not repeated on a
    // number that may already be reused.
    return ::close(static_cast<int>(Release())) == 0 ? 0 : errno;
}

int OpenStandardInput(File& file)
{
    // A duplicate, so closing file leaves standard input itself open; both share one read
    // position.
    const int fd = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, kFirstOwn);
    if (fd < 0)
        return errno;
    file = File(fd);
    return 0;
}

bool StandardInputIsTerminal()
{
    return ::isatty(STDIN_FILENO) == 1;
}

int DuplicateForWriting(int number, File& file)
{
    // Fails when number is not an open descriptor, which is reported as ENOENT.
    const int flags = ::fcntl(number, F_GETFL);
    if (flags < 0)
        return ENOENT;
    if ((flags & O_ACCMODE) == O_RDONLY)
        return EBADF;
    const int copy = ::fcntl(number, F_DUPFD_CLOEXEC, kFirstOwn);
    if (copy < 0)
        return errno;
    file = File(copy);
    return 0;
}

int Duplicate(const File& file, File& copy)
{
    const int fd = ::fcntl(Fd(file), F_DUPFD_CLOEXEC, kFirstOwn);
    if (fd < 0)
        return errno;
    copy = File(fd);
    return 0;
}

} // namespace quorrin::platform
