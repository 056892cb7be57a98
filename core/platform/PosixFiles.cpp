// POSIX: files and folders: opening, reading, writing, naming and listing.
#include "PosixDescriptors.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/file.h>
#include <sys/random.h>
#ifdef __linux__
#include <sys/vfs.h>
#endif
#include <unistd.h>
#include <utility>

namespace quorrin::platform
{

namespace
{

// Does the file work by descriptor: reading, writing, examining and listing, and making new files
// that take a name late. Functions returning int give 0 or an errno value, with results in
// reference arguments. A new file starts from a Folder handle: CreateUnnamed followed by
// NamePending or NameUnnamed, or CreatePending where unnamed files are not supported. Once
// written, a pending file either takes its target's name through ReplaceWithPending or goes away
// through RemovePending. Names are resolved against the folder's handle, so they stay in that
// folder even if its path is renamed meanwhile.
int OpenNonBlocking(const char* path, int flags, File& file)
{
    return OpenNonBlockingAt(AT_FDCWD, path, flags, file);
}

// False on the file systems whose files the kernel makes as they are read,
// whose sizes say nothing of what a read gives.
bool SizeOnDiskIsContent(int fd)
{
#ifdef __linux__
    struct statfs info = {};
    // A file system that cannot be identified counts as an ordinary one.
    if (::fstatfs(fd, &info) != 0)
        return true;
    // f_type is signed on some systems; unsigned, a value with the top bit set, such as 0xcafe4a11
    // in 32 bits, still matches its case.
    switch (static_cast<unsigned long>(info.f_type))
    {
    case 0x9fa0UL:     // procfs
    case 0x62656572UL: // sysfs
    case 0x64626720UL: // debugfs
    case 0x74726163UL: // tracefs
    case 0x73636673UL: // securityfs
    case 0x62656570UL: // configfs
    case 0x0027e0ebUL: // cgroup
    case 0x63677270UL: // cgroup2
    case 0xcafe4a11UL: // bpf
    case 0xde5e81e4UL: // efivarfs
    case 0x6165676cUL: // pstore
        return false;
    default:
        return true;
    }
#else
    static_cast<void>(fd);
    return true;
#endif
}

std::string ProcPathOf(int fd)
{
    return "/proc/self/fd/" + std::to_string(fd);
}

// Gives an open file without a name its name in folder. linkat never replaces: an existing name
// gives EEXIST.
int LinkUnnamed(const Folder& folder, const File& file, const std::string& name)
{
#ifdef AT_EMPTY_PATH
    // Allowed only to privileged processes (ENOENT otherwise); the link
    // through /proc works for every process.
    if (::linkat(Fd(file), "", Fd(folder.handle), name.c_str(), AT_EMPTY_PATH) == 0)
        return 0;
    if (errno != ENOENT)
        return errno;
#endif
    // The /proc entry is a symbolic link to the open file; without AT_SYMLINK_FOLLOW the link
    // itself would be linked, not the file.
    if (::linkat(AT_FDCWD, ProcPathOf(Fd(file)).c_str(), Fd(folder.handle), name.c_str(),
                 AT_SYMLINK_FOLLOW) == 0)
        return 0;
    return errno;
}

} // namespace

int Examine(const File& file, FileFacts& facts)
{
    struct stat info = {};
    if (::fstat(Fd(file), &info) != 0)
        return errno;
    FactsOf(info, facts);
    return 0;
}

bool SizeIsContent(const File& file)
{
    return SizeOnDiskIsContent(Fd(file));
}

// Without followLinks a link is described itself, so a dangling one succeeds; with it, a dangling
// link gives ENOENT.
int ExamineName(const char* path, bool followLinks, FileFacts& facts)
{
    struct stat info = {};
    if ((followLinks ? ::stat(path, &info) : ::lstat(path, &info)) != 0)
        return errno;
    FactsOf(info, facts);
    return 0;
}

int OpenForReading(const char* path, File& file)
{
    // Non-blocking: the open itself would wait for a FIFO's writer.
    return OpenNonBlocking(path, O_RDONLY, file);
}

// One read, which may give fewer bytes than size. With a nonzero size, success with got at 0 means
// the end of the input. got is left alone on an error.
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

// Like ReadSome, but pread neither uses nor moves the file's position, so reads at different
// offsets do not disturb each other.
int ReadAt(const File& file, std::uint64_t offset, char* into, std::size_t size, std::size_t& got)
{
    for (;;)
    {
        const ssize_t n = ::pread(Fd(file), into, size, static_cast<off_t>(offset));
        if (n >= 0)
        {
            got = static_cast<std::size_t>(n);
            return 0;
        }
        if (errno != EINTR)
            return errno;
    }
}

void AdviseReadInOrder(const File& file)
{
    // Refused advice changes nothing.
    static_cast<void>(::posix_fadvise(Fd(file), 0, 0, POSIX_FADV_SEQUENTIAL));
}

// write may take only part: of 10 bytes it may take 4, and the loop goes on with the other 6.
// After an error, the bytes already taken stay written.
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
        // No progress and no error: trying again could loop forever.
        if (written == 0)
            return EIO;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

int ReadLink(const char* path, std::string& target)
{
    // Some links report no size; grow until the whole target fits.
    struct stat info = {};
    if (::lstat(path, &info) != 0)
        return errno;
    // The extra byte tells a whole target from a cut one: for a size of 5 the buffer is 6, and a
    // result of 5 proves that nothing was cut.
    std::string link(info.st_size > 0 ? static_cast<std::size_t>(info.st_size) + 1 : PATH_MAX,
                     '\0');
    ssize_t length;
    // readlink cuts silently, so a full buffer may hold only part of the target. It is doubled and
    // read again until some room is left over.
    while ((length = ::readlink(path, link.data(), link.size())) ==
           static_cast<ssize_t>(link.size()))
        link.resize(link.size() * 2);
    if (length < 0)
        return errno;
    link.resize(static_cast<std::size_t>(length));
    target = std::move(link);
    return 0;
}

// Compares resolved paths, so a folder reached through links, such as /dev/fd on Linux, is
// recognised too. A folder that cannot be resolved gives false.
bool IsOwnDescriptorFolder(std::string_view folder)
{
    const std::string name(folder.empty() ? std::string_view(".") : folder);
    char* const real = ::realpath(name.c_str(), nullptr);
    if (!real)
        return false;
    bool own = false;
    // The two resolve to different paths, one under the process and one under the calling thread,
    // so both are tried.
    for (const char* candidate : {"/proc/self/fd", "/proc/thread-self/fd"})
    {
        char* const ownFolder = ::realpath(candidate, nullptr);
        own = own || (ownFolder && std::strcmp(real, ownFolder) == 0);
        std::free(ownFolder);
    }
    std::free(real);
    return own;
}

int CheckWritable(const char* path)
{
    // AT_EACCESS checks with the effective user and group, as an open would; plain access checks
    // use the real ones.
    return ::faccessat(AT_FDCWD, path, W_OK, AT_EACCESS) == 0 ? 0 : errno;
}

// Opens an existing regular file for reading and writing without truncating it, so its earlier
// bytes can still be read. Other kinds give EINVAL.
int OpenForRewrite(const char* path, File& file)
{
    File opened;
    if (const int error = OpenNonBlocking(path, O_RDWR, opened))
        return error;
    struct stat info = {};
    // Asks the open descriptor, not the path, which could name another file by now.
    if (::fstat(Fd(opened), &info) != 0)
        return errno;
    if (!S_ISREG(info.st_mode))
        return EINVAL;
    file = std::move(opened);
    return 0;
}

// Waits until no other open of the file holds a flock lock. The lock is advisory, and belongs to
// the open file: duplicates share it, and it lasts until the last of them is closed.
int LockForRewrite(File& file)
{
    while (::flock(Fd(file), LOCK_EX) != 0)
        if (errno != EINTR)
            return errno;
    return 0;
}

int OpenForWriting(const char* path, File& file)
{
    // Non-blocking: a FIFO without a reader fails the open (ENXIO) rather
    // than waiting for one.
    return OpenNonBlocking(path, O_WRONLY, file);
}

int Rewind(File& file)
{
    // Fails with ESPIPE on pipes and terminals, which have no position.
    return ::lseek(Fd(file), 0, SEEK_SET) == 0 ? 0 : errno;
}

// A larger size adds zeros at the end. The position does not move, so writing from the start again
// needs Rewind.
int Resize(File& file, std::uint64_t size)
{
    while (::ftruncate(Fd(file), static_cast<off_t>(size)) != 0)
        if (errno != EINTR)
            return errno;
    return 0;
}

int Sync(File& file)
{
    // EINVAL: a file of a kind that has nothing to sync.
    return ::fsync(Fd(file)) == 0 || errno == EINVAL ? 0 : errno;
}

int OpenFolder(std::string_view path, Folder& folder)
{
    // Only the folder's place: creating files in it needs no right to read it.
#ifdef O_PATH
    constexpr int kPlaceOnly = O_PATH;
#else
    constexpr int kPlaceOnly = O_RDONLY;
#endif
    // An empty path means the current folder; folder.path still keeps the empty text as given.
    const std::string name(path.empty() ? std::string_view(".") : path);
    const int fd = AboveStandard(::open(name.c_str(), kPlaceOnly | O_DIRECTORY | O_CLOEXEC));
    if (fd < 0)
        return errno;
    folder.handle = File(fd);
    folder.path = std::string(path);
    return 0;
}

std::uint64_t RandomBits()
{
    std::uint64_t bits = 0;
    // GRND_NONBLOCK fails instead of waiting while the kernel's random pool is not ready yet,
    // early in the boot.
    if (::getrandom(&bits, sizeof bits, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof bits))
        return bits;
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    // Nanoseconds stay below 2^30 and the process number starts at bit 40, so neither disturbs the
    // other.
    return (static_cast<std::uint64_t>(::getpid()) << 40) ^ static_cast<std::uint64_t>(now.tv_nsec);
}

// Makes a file that has no name in folder and disappears when closed, unless it is linked first.
// EOPNOTSUPP means that unnamed files cannot be used here, as opposed to other errors such as a
// full disk.
int CreateUnnamed(const Folder& folder, File& file)
{
#ifdef O_TMPFILE
    // 0666, so that the kernel applies the umask, and any default ACL of the
    // folder, exactly as for any newly created file.
    const int fd = AboveStandard(
        ::openat(Fd(folder.handle), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
    if (fd < 0)
    {
        // EISDIR: a kernel older than unnamed files.
        if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)
            return EOPNOTSUPP;
        return errno;
    }
    // On the return below this closes the file, which leaves nothing behind in the folder.
    File created(fd);
    // Named later through /proc: without it, no name could be given.
    struct stat info = {};
    if (::stat(ProcPathOf(fd).c_str(), &info) != 0)
        return EOPNOTSUPP;
    file = std::move(created);
    return 0;
#else
    static_cast<void>(folder);
    static_cast<void>(file);
    return EOPNOTSUPP;
#endif
}

int CreatePending(const Folder& folder, const std::string& name, File& file)
{
    if (name.size() > NAME_MAX)
        return ENAMETOOLONG;
    // O_EXCL makes an existing name fail with EEXIST, even when it is a link, so no other file is
    // opened or overwritten.
    const int created = ::openat(Fd(folder.handle), name.c_str(),
                                 O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (created < 0)
        return errno;
    const int fd = AboveStandard(created);
    if (fd < 0)
    {
        // The file exists already, so its name must go. The error is saved first, as unlinkat may
        // change errno.
        const int error = errno;
        static_cast<void>(::unlinkat(Fd(folder.handle), name.c_str(), 0));
        return error;
    }
    file = File(fd);
    return 0;
}

int NamePending(const Folder& folder, const File& file, const std::string& name)
{
    if (name.size() > NAME_MAX)
        return ENAMETOOLONG;
    return LinkUnnamed(folder, file, name);
}

int NameUnnamed(const Folder& folder, const File& file, const std::string& name)
{
    return LinkUnnamed(folder, file, name);
}

// Renames within one folder, so target names either the earlier file or the whole new one at every
// moment. file is closed even when this fails, and the pending name then stays until
// RemovePending.
int ReplaceWithPending(const Folder& folder, File& file, const std::string& name,
                       const std::string& target)
{
    // Closing comes first because some file systems report a failed write only then; target is
    // still untouched at that point.
    if (const int error = file.Close())
        return error;
    if (::renameat(Fd(folder.handle), name.c_str(), Fd(folder.handle), target.c_str()) != 0)
        return errno;
    return 0;
}

// Errors are ignored. It also works after a failed ReplaceWithPending, as closing a file that is
// not open does nothing.
void RemovePending(const Folder& folder, File& file, const std::string& name)
{
    static_cast<void>(file.Close());
    RemoveName(folder, name.c_str());
}

void RemoveName(const Folder& folder, const char* name)
{
    static_cast<void>(::unlinkat(Fd(folder.handle), name, 0));
}

void SyncFolder(const Folder& folder)
{
    // Opened anew for reading: the handle from OpenFolder may be O_PATH, which fsync refuses.
    const int fd = ::openat(Fd(folder.handle), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0)
    {
        static_cast<void>(::fsync(fd));
        static_cast<void>(::close(fd));
    }
}

// name is taken relative to in, or to the current folder when in is null. Unlike OpenFolder, this
// opens for reading, as ListFolder needs. O_NOFOLLOW concerns only the last part of name.
int OpenFolderToList(const Folder* in, const std::string& name, bool followLinks, Folder& folder)
{
    const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY |
                      (followLinks ? 0 : O_NOFOLLOW);
    const int fd = AboveStandard(::openat(in ? Fd(in->handle) : AT_FDCWD, name.c_str(), flags));
    if (fd < 0)
        return errno;
    folder.handle = File(fd);
    folder.path.clear();
    return 0;
}

// Calls take for each entry except "." and "..", in the order the system gives them. A link is
// reported as a link, not as what it points to.
int ListFolder(const Folder& folder,
               const std::function<void(const char* name, bool known, FileKind kind)>& take)
{
    // The listing takes a descriptor of its own; the duplicate shares the
    // position, hence the rewind.
    const int fd = ::fcntl(Fd(folder.handle), F_DUPFD_CLOEXEC, kFirstOwn);
    if (fd < 0)
        return errno;
    // From here dir owns fd and closes it; only if fdopendir fails is fd still ours to close.
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::fdopendir(fd), ::closedir);
    if (!dir)
    {
        const int error = errno;
        ::close(fd);
        return error;
    }
    ::rewinddir(dir.get());
    for (;;)
    {
        // readdir returns null both at the end and on an error, and only errno tells them apart.
        // It is cleared on each round because take may have set it.
        errno = 0;
        const dirent* entry = ::readdir(dir.get());
        if (!entry)
            return errno;
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;
        switch (entry->d_type)
        {
        // Some file systems do not give the kind; known is false then, and ExamineIn can find it
        // out.
        case DT_UNKNOWN:
            take(name, false, FileKind::Other);
            break;
        case DT_DIR:
            take(name, true, FileKind::Folder);
            break;
        case DT_REG:
            take(name, true, FileKind::Regular);
            break;
        case DT_LNK:
            take(name, true, FileKind::Link);
            break;
        case DT_FIFO:
            take(name, true, FileKind::Pipe);
            break;
        default:
            take(name, true, FileKind::Other);
        }
    }
}

int ExamineIn(const Folder& folder, const std::string& name, bool followLinks, FileFacts& facts)
{
    struct stat info = {};
    if (::fstatat(Fd(folder.handle), name.c_str(), &info, followLinks ? 0 : AT_SYMLINK_NOFOLLOW) !=
        0)
        return errno;
    FactsOf(info, facts);
    return 0;
}

// Without followLinks, a name that is itself a link fails with ELOOP. This holds at the moment of
// opening, even if the name was examined earlier and has changed since.
int OpenForReadingIn(const Folder& folder, const std::string& name, bool followLinks, File& file)
{
    return OpenNonBlockingAt(Fd(folder.handle), name.c_str(),
                             O_RDONLY | (followLinks ? 0 : O_NOFOLLOW), file);
}

} // namespace quorrin::platform
