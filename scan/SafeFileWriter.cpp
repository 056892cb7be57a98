#include "SafeFileWriter.h"

#include "CommandListText.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace quorrin
{

namespace
{

// The kernel's own limit on links followed in one lookup.
constexpr int kMaxLinks = 40;

bool WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty())
    {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (written == 0)
        {
            errno = EIO;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

bool WritePieces(int fd, std::initializer_list<std::string_view> pieces)
{
    for (std::string_view piece : pieces)
        if (!WriteAll(fd, piece))
            return false;
    return true;
}

// The part of a path up to and including its last '/'.
std::string_view FolderOf(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
}

// Follows symbolic links from path to the name of the file itself, which
// need not exist yet. False, with errno set, when the links cannot be read.
bool FollowLinks(std::string& path)
{
    for (int hops = 0;; ++hops)
    {
        struct stat info
        {
        };
        if (::lstat(path.c_str(), &info) != 0)
            return errno == ENOENT;
        if (!S_ISLNK(info.st_mode))
            return true;
        if (hops == kMaxLinks)
        {
            errno = ELOOP;
            return false;
        }
        // Some links report no size; grow until the whole target fits.
        std::string link(info.st_size > 0 ? static_cast<std::size_t>(info.st_size) + 1 : PATH_MAX,
                         '\0');
        ssize_t length;
        while ((length = ::readlink(path.c_str(), link.data(), link.size())) ==
               static_cast<ssize_t>(link.size()))
            link.resize(link.size() * 2);
        if (length < 0)
            return false;
        link.resize(static_cast<std::size_t>(length));
        if (link.empty() || link[0] != '/')
            link.insert(0, FolderOf(path));
        path = std::move(link);
    }
}

std::uint64_t RandomBits(int attempt)
{
    std::uint64_t bits = 0;
    if (::getrandom(&bits, sizeof bits, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof bits))
        return bits;
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return (static_cast<std::uint64_t>(::getpid()) << 40) ^
           static_cast<std::uint64_t>(now.tv_nsec) ^
           (static_cast<std::uint64_t>(attempt) * 0x9E3779B97F4A7C15ULL);
}

// Creates a new file of a name of its own next to target. Created with 0666
// so that the kernel applies the umask, and any default ACL of the folder,
// exactly as for any newly created file.
int CreateTempFile(const std::string& target, std::string& temp)
{
    static constexpr char kLetters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // Short enough that the suffix still fits in a name of the folder.
    const std::string_view name = BaseName(target).substr(0, 200);
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        std::uint64_t bits = RandomBits(attempt);
        temp.assign(FolderOf(target));
        temp += '.';
        temp += name;
        temp += '.';
        for (int i = 0; i < 8; ++i, bits /= 62)
            temp += kLetters[bits % 62];
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY,
                              0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

bool KeepOwnerAndMode(int fd, const struct stat& old)
{
    if (old.st_uid != ::geteuid() || old.st_gid != ::getegid())
    {
        // Only a privileged process may give a file away; without that the
        // new file is the saver's own, as with any editor that replaces files.
        const int ignored = ::fchown(fd, old.st_uid, old.st_gid);
        static_cast<void>(ignored);
    }
    return ::fchmod(fd, old.st_mode & 07777) == 0;
}

// Makes the rename itself last; the save has succeeded either way.
void SyncFolder(const std::string& target)
{
    const std::string folder(FolderOf(target));
    const int fd = ::open(folder.empty() ? "." : folder.c_str(),
                          O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0)
    {
        static_cast<void>(::fsync(fd));
        static_cast<void>(::close(fd));
    }
}

SaveResult ReplaceFile(const std::string& target, const struct stat* old,
                       std::initializer_list<std::string_view> pieces)
{
    std::string temp;
    int fd = CreateTempFile(target, temp);
    if (fd < 0)
        return {SaveStatus::OpenError, errno};
    const auto fail = [&](SaveStatus status) {
        const SaveResult result{status, errno};
        if (fd >= 0)
            ::close(fd);
        ::unlink(temp.c_str());
        return result;
    };
    if (old && !KeepOwnerAndMode(fd, *old))
        return fail(SaveStatus::OpenError);
    // EINVAL: a file system that has nothing to sync.
    if (!WritePieces(fd, pieces) || (::fsync(fd) != 0 && errno != EINVAL))
        return fail(SaveStatus::WriteError);
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0 || ::rename(temp.c_str(), target.c_str()) != 0)
        return fail(SaveStatus::WriteError);
    SyncFolder(target);
    return {SaveStatus::Ok, 0};
}

// A FIFO or a device: nothing can be renamed over it, and it holds no
// earlier content to lose.
SaveResult WriteInPlace(const char* path, std::initializer_list<std::string_view> pieces)
{
    // O_NONBLOCK: a FIFO without a reader fails the open (ENXIO) rather
    // than waiting for one.
    const int fd = ::open(path, O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return {SaveStatus::OpenError, errno};
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
    {
        const int error = errno;
        ::close(fd);
        return {SaveStatus::OpenError, error};
    }
    bool written = WritePieces(fd, pieces);
    int error = written ? 0 : errno;
    if (::close(fd) != 0 && written)
    {
        written = false;
        error = errno;
    }
    return {written ? SaveStatus::Ok : SaveStatus::WriteError, error};
}

} // namespace

SaveResult SaveFile(const char* path, std::initializer_list<std::string_view> pieces)
{
    if (!*path)
        return {SaveStatus::OpenError, ENOENT};
    struct stat info
    {
    };
    const bool exists = ::stat(path, &info) == 0;
    if (!exists && errno != ENOENT)
        return {SaveStatus::OpenError, errno};
    if (exists && S_ISDIR(info.st_mode))
        return {SaveStatus::OpenError, EISDIR};
    if (exists && !S_ISREG(info.st_mode))
        return WriteInPlace(path, pieces);
    std::string target = path;
    if (!FollowLinks(target))
        return {SaveStatus::OpenError, errno};
    return ReplaceFile(target, exists ? &info : nullptr, pieces);
}

} // namespace quorrin
