// Linux and other POSIX systems.
#include "Platform.h"

#include "../Paths.h"

#include <cerrno>
#include <climits>
#include <ctime>
#include <fcntl.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace quorrin::platform
{

namespace
{

// The kernel's own limit on links followed in one lookup.
constexpr int kMaxLinks = 40;

int Fd(const File& file)
{
    return static_cast<int>(file.Native());
}

// Opens without blocking, then makes the descriptor blocking again, so that
// later reads and writes wait as usual.
int OpenNonBlocking(const char* path, int flags, File& file)
{
    const int fd = ::open(path, flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return errno;
    File opened(fd);
    const int current = ::fcntl(fd, F_GETFL);
    if (current < 0 || ::fcntl(fd, F_SETFL, current & ~O_NONBLOCK) != 0)
        return errno;
    file = std::move(opened);
    return 0;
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

// Created with 0666 so that the kernel applies the umask, and any default
// ACL of the folder, exactly as for any newly created file.
int CreateNamedBeside(const std::string& target, NewFile& created)
{
    static constexpr char kLetters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // Short enough that the suffix still fits in a name of the folder.
    const std::string_view name = BaseName(target).substr(0, 200);
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        std::uint64_t bits = RandomBits(attempt);
        std::string temp(FolderOf(target));
        temp += '.';
        temp += name;
        temp += '.';
        for (int i = 0; i < 8; ++i, bits /= 62)
            temp += kLetters[bits % 62];
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY,
                              0666);
        if (fd >= 0)
        {
            created.file = File(fd);
            created.name = std::move(temp);
            return 0;
        }
        if (errno != EEXIST)
            return errno;
    }
    return EEXIST;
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

} // namespace

File& File::operator=(File&& other) noexcept
{
    if (this != &other)
    {
        static_cast<void>(Close());
        m_native = other.Release();
    }
    return *this;
}

File::~File()
{
    static_cast<void>(Close());
}

std::intptr_t File::Release()
{
    return std::exchange(m_native, kClosed);
}

int File::Close()
{
    if (!IsOpen())
        return 0;
    return ::close(static_cast<int>(Release())) == 0 ? 0 : errno;
}

int OpenForReading(const char* path, File& file)
{
    // Non-blocking: the open itself would wait for a FIFO's writer.
    File opened;
    if (const int error = OpenNonBlocking(path, O_RDONLY, opened))
        return error;
    struct stat info = {};
    if (::fstat(Fd(opened), &info) != 0)
        return errno;
    if (S_ISDIR(info.st_mode))
        return EISDIR;
    if (!S_ISREG(info.st_mode))
        return EINVAL;
    file = std::move(opened);
    return 0;
}

bool SizeOf(const File& file, std::uint64_t& size)
{
    struct stat info = {};
    if (::fstat(Fd(file), &info) != 0 || info.st_size <= 0)
        return false;
    size = static_cast<std::uint64_t>(info.st_size);
    return true;
}

int ReadSome(File& file, char* into, std::size_t size, std::size_t& got)
{
    for (;;)
    {
        const ssize_t n = ::read(Fd(file), into, size);
        if (n >= 0)
        {
            got = static_cast<std::size_t>(n);
            return 0;
        }
        if (errno != EINTR)
            return errno;
    }
}

int WriteAll(File& file, std::string_view bytes)
{
    while (!bytes.empty())
    {
        const ssize_t written = ::write(Fd(file), bytes.data(), bytes.size());
        if (written < 0)
        {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (written == 0)
            return EIO;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

int Examine(const char* path, PathKind& kind)
{
    struct stat info = {};
    if (::stat(path, &info) != 0)
    {
        kind = PathKind::Missing;
        return errno == ENOENT ? 0 : errno;
    }
    kind = S_ISREG(info.st_mode)   ? PathKind::Regular
           : S_ISDIR(info.st_mode) ? PathKind::Folder
                                   : PathKind::Other;
    return 0;
}

int ResolveLinks(std::string& path)
{
    for (int hops = 0;; ++hops)
    {
        struct stat info = {};
        if (::lstat(path.c_str(), &info) != 0)
            return errno == ENOENT ? 0 : errno;
        if (!S_ISLNK(info.st_mode))
            return 0;
        if (hops == kMaxLinks)
            return ELOOP;
        // Some links report no size; grow until the whole target fits.
        std::string link(info.st_size > 0 ? static_cast<std::size_t>(info.st_size) + 1 : PATH_MAX,
                         '\0');
        ssize_t length;
        while ((length = ::readlink(path.c_str(), link.data(), link.size())) ==
               static_cast<ssize_t>(link.size()))
            link.resize(link.size() * 2);
        if (length < 0)
            return errno;
        link.resize(static_cast<std::size_t>(length));
        if (link.empty() || link[0] != '/')
            link.insert(0, FolderOf(path));
        path = std::move(link);
    }
}

int CreateBeside(const std::string& target, bool targetExists, NewFile& created)
{
    struct stat old = {};
    if (targetExists && ::stat(target.c_str(), &old) != 0)
        return errno;
    if (const int error = CreateNamedBeside(target, created))
        return error;
    if (targetExists && !KeepOwnerAndMode(Fd(created.file), old))
    {
        const int error = errno;
        Discard(created);
        return error;
    }
    return 0;
}

int Commit(NewFile& created, const std::string& target)
{
    // EINVAL: a file system that has nothing to sync.
    if (::fsync(Fd(created.file)) != 0 && errno != EINVAL)
        return errno;
    if (const int error = created.file.Close())
        return error;
    if (::rename(created.name.c_str(), target.c_str()) != 0)
        return errno;
    created.name.clear();
    SyncFolder(target);
    return 0;
}

void Discard(NewFile& created)
{
    static_cast<void>(created.file.Close());
    if (!created.name.empty())
        ::unlink(created.name.c_str());
    created.name.clear();
}

int OpenInPlace(const char* path, File& file)
{
    // Non-blocking: a FIFO without a reader fails the open (ENXIO) rather
    // than waiting for one.
    return OpenNonBlocking(path, O_WRONLY, file);
}

unsigned UsableProcessors()
{
#ifdef __linux__
    // The affinity mask, so that `taskset` and container limits count.
    cpu_set_t usable;
    CPU_ZERO(&usable);
    if (::sched_getaffinity(0, sizeof usable, &usable) == 0 && CPU_COUNT(&usable) > 0)
        return static_cast<unsigned>(CPU_COUNT(&usable));
#endif
    const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<unsigned>(online) : 1u;
}

void AdviseLargeBuffer(void* data, std::size_t size)
{
#ifdef MADV_HUGEPAGE
    // One fault per 2 MiB page instead of one per 4 KiB.
    constexpr std::uintptr_t kHugePage = std::uintptr_t{2} * 1024 * 1024;
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t last = (begin + size) & ~(kHugePage - 1);
    // Refused advice (no huge pages on this system) changes nothing.
    if (last > first)
        ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)data;
    (void)size;
#endif
}

} // namespace quorrin::platform
