// Linux and other POSIX systems.
#include "Platform.h"

#include "../Paths.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <iterator>
#include <memory>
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
int OpenNonBlockingAt(int folder, const char* path, int flags, File& file)
{
    const int fd = ::openat(folder, path, flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return errno;
    File opened(fd);
    const int current = ::fcntl(fd, F_GETFL);
    if (current < 0 || ::fcntl(fd, F_SETFL, current & ~O_NONBLOCK) != 0)
        return errno;
    file = std::move(opened);
    return 0;
}

int OpenNonBlocking(const char* path, int flags, File& file)
{
    return OpenNonBlockingAt(AT_FDCWD, path, flags, file);
}

// Keeps an open file for reading if it is a regular file.
int TakeRegular(File& opened, File& file)
{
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

std::string FreshName(std::string_view target, int attempt)
{
    static constexpr char kLetters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // Short enough that the suffix still fits in a name of the folder.
    std::string name = ".";
    name += BaseName(target).substr(0, 200);
    name += '.';
    std::uint64_t bits = RandomBits(attempt);
    for (int i = 0; i < 8; ++i, bits /= 62)
        name += kLetters[bits % 62];
    return name;
}

// Stop signals: SIGINT, SIGTERM and SIGHUP. While a new file has a name
// before it is complete, those of them that would end the process anyway
// (left at their default action) get a handler that removes the name and
// then ends the process by the same signal. Other dispositions (ignored, a
// handler of the program's own) stay as they are.
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kStopSignalCount = sizeof kStopSignals / sizeof kStopSignals[0];

static_assert(std::atomic<int>::is_always_lock_free, "read in a signal handler");
std::atomic<int> g_pendingFolder{-1}; // -1 while no name is pending
char g_pendingName[NAME_MAX + 1];
struct sigaction g_previousActions[kStopSignalCount];
bool g_handled[kStopSignalCount];

extern "C" void RemovePendingAndStop(int signal)
{
    const int folder = g_pendingFolder.load();
    if (folder >= 0)
        static_cast<void>(::unlinkat(folder, g_pendingName, 0));
    // Blocked while this handler runs: delivered, with its default action,
    // as soon as it returns.
    static_cast<void>(std::signal(signal, SIG_DFL));
    static_cast<void>(std::raise(signal));
}

// Holds the stop signals back from this thread while the pending name
// changes, so that the handler never sees it half made.
class StopSignalsHeld
{
public:
    StopSignalsHeld()
    {
        sigset_t held;
        sigemptyset(&held);
        for (const int signal : kStopSignals)
            sigaddset(&held, signal);
        ::pthread_sigmask(SIG_BLOCK, &held, &m_previous);
    }
    ~StopSignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &m_previous, nullptr); }
    StopSignalsHeld(const StopSignalsHeld&) = delete;
    StopSignalsHeld& operator=(const StopSignalsHeld&) = delete;

private:
    sigset_t m_previous;
};

// Call with the stop signals held; name is at most NAME_MAX bytes.
void WatchName(NewFile& created, std::string name)
{
    std::memcpy(g_pendingName, name.c_str(), name.size() + 1);
    g_pendingFolder.store(Fd(created.folder));
    created.name = std::move(name);
    struct sigaction action = {};
    action.sa_handler = RemovePendingAndStop;
    sigemptyset(&action.sa_mask);
    for (const int signal : kStopSignals)
        sigaddset(&action.sa_mask, signal);
    for (int i = 0; i < kStopSignalCount; ++i)
    {
        struct sigaction current = {};
        g_handled[i] = ::sigaction(kStopSignals[i], nullptr, &current) == 0 &&
                       !(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_DFL &&
                       ::sigaction(kStopSignals[i], &action, &g_previousActions[i]) == 0;
    }
}

// Call with the stop signals held.
void UnwatchName(NewFile& created)
{
    g_pendingFolder.store(-1);
    for (int i = 0; i < kStopSignalCount; ++i)
        if (std::exchange(g_handled[i], false))
            ::sigaction(kStopSignals[i], &g_previousActions[i], nullptr);
    created.name.clear();
}

// Only the folder's place: creating files in it needs no right to read it.
int OpenFolderOf(const std::string& target, File& folder)
{
#ifdef O_PATH
    constexpr int kPlaceOnly = O_PATH;
#else
    constexpr int kPlaceOnly = O_RDONLY;
#endif
    const std::string name(FolderOf(target));
    const int fd = ::open(name.empty() ? "." : name.c_str(), kPlaceOnly | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    folder = File(fd);
    return 0;
}

// Makes the rename itself last; the save has succeeded either way.
void SyncFolder(const File& folder)
{
    const int fd = ::openat(Fd(folder), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0)
    {
        static_cast<void>(::fsync(fd));
        static_cast<void>(::close(fd));
    }
}

std::string ProcPathOf(int fd)
{
    return "/proc/self/fd/" + std::to_string(fd);
}

// A file without a name, in the target's folder. EOPNOTSUPP where the system
// cannot make one, or could not give it a name later.
int CreateUnnamed(NewFile& created)
{
#ifdef O_TMPFILE
    if (std::getenv("QUORRIN_TEST_SAVE_NAMED"))
        return EOPNOTSUPP;
    // 0666, so that the kernel applies the umask, and any default ACL of the
    // folder, exactly as for any newly created file.
    const int fd = ::openat(Fd(created.folder), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0)
    {
        // EISDIR: a kernel older than unnamed files.
        if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)
            return EOPNOTSUPP;
        return errno;
    }
    created.file = File(fd);
    struct stat info = {};
    if (::stat(ProcPathOf(fd).c_str(), &info) != 0)
    {
        static_cast<void>(created.file.Close());
        return EOPNOTSUPP;
    }
    return 0;
#else
    static_cast<void>(created);
    return EOPNOTSUPP;
#endif
}

int CreateNamed(NewFile& created, const std::string& target)
{
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        std::string name = FreshName(target, attempt);
        const StopSignalsHeld held;
        const int fd = ::openat(Fd(created.folder), name.c_str(),
                                O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd >= 0)
        {
            created.file = File(fd);
            WatchName(created, std::move(name));
            return 0;
        }
        if (errno != EEXIST)
            return errno;
    }
    return EEXIST;
}

// Gives the unnamed file a name in its folder.
int LinkUnnamed(const NewFile& created, const std::string& name)
{
    const int folder = Fd(created.folder);
#ifdef AT_EMPTY_PATH
    // Allowed only to privileged processes (ENOENT otherwise); the link
    // through /proc works for every process.
    if (::linkat(Fd(created.file), "", folder, name.c_str(), AT_EMPTY_PATH) == 0)
        return 0;
    if (errno != ENOENT)
        return errno;
#endif
    if (::linkat(AT_FDCWD, ProcPathOf(Fd(created.file)).c_str(), folder, name.c_str(),
                 AT_SYMLINK_FOLLOW) == 0)
        return 0;
    return errno;
}

int LinkUnderFreshName(NewFile& created, const std::string& target)
{
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        // Watched before the link exists, so that it is never unwatched.
        WatchName(created, FreshName(target, attempt));
        const int error = LinkUnnamed(created, created.name);
        if (error != EEXIST)
        {
            if (error)
                UnwatchName(created);
            return error;
        }
        UnwatchName(created);
    }
    return EEXIST;
}

// Keeps the replaced file's owner and group, where the process may set them.
bool KeepOwner(int fd, const struct stat& old)
{
    struct stat now = {};
    if (::fstat(fd, &now) != 0)
        return false;
    return (now.st_uid == old.st_uid && now.st_gid == old.st_gid) ||
           ::fchown(fd, old.st_uid, old.st_gid) == 0;
}

// The folder of descriptor numbers that /proc/self/fd and
// /proc/thread-self/fd lead to.
bool IsOwnDescriptorFolder(const std::string& folder)
{
    char* const real = ::realpath(folder.empty() ? "." : folder.c_str(), nullptr);
    if (!real)
        return false;
    bool own = false;
    for (const char* candidate : {"/proc/self/fd", "/proc/thread-self/fd"})
    {
        char* const ownFolder = ::realpath(candidate, nullptr);
        own = own || (ownFolder && std::strcmp(real, ownFolder) == 0);
        std::free(ownFolder);
    }
    std::free(real);
    return own;
}

// Whether path is /dev/fd/N, /proc/self/fd/N or the like, and then N.
bool NamesOwnDescriptor(const std::string& path, int& fd)
{
    const std::string_view name = BaseName(path);
    if (name.empty() || name.size() > 9 ||
        name.find_first_not_of("0123456789") != std::string_view::npos)
        return false;
    if (!IsOwnDescriptorFolder(std::string(FolderOf(path))))
        return false;
    return std::from_chars(name.data(), name.data() + name.size(), fd).ec == std::errc();
}

int DuplicateForWriting(int fd, File& file)
{
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0)
        return ENOENT; // as opening the name of a closed descriptor says
    if ((flags & O_ACCMODE) == O_RDONLY)
        return EBADF;
    const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0)
        return errno;
    file = File(copy);
    return 0;
}

// The target of the link at path, resolved against path's folder.
int ReadLink(const std::string& path, const struct stat& info, std::string& target)
{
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
    target = std::move(link);
    return 0;
}

// The mappings being read, watched for a file that shrinks under them: a
// read past a mapped file's new end raises SIGBUS, which would end the
// process. The handler puts zeros where the lost pages were, notes it, and
// lets the read go on; the reader then reports the file as changed.
struct MappingGuard
{
    std::atomic<bool> taken{false};
    std::atomic<std::uintptr_t> begin{0};
    std::atomic<std::uintptr_t> end{0}; // page-rounded
    std::atomic<bool> cut{false};
};
static_assert(std::atomic<std::uintptr_t>::is_always_lock_free, "safe in a signal handler");

MappingGuard g_mappingGuards[8];
struct sigaction g_previousBusAction;
std::uintptr_t PageSize()
{
    static const std::uintptr_t size = [] {
        const long page = ::sysconf(_SC_PAGESIZE);
        return page > 0 ? static_cast<std::uintptr_t>(page) : std::uintptr_t{4096};
    }();
    return size;
}

// Set before the handler is installed, so that it reads a plain value.
std::uintptr_t g_pageSize = 4096;

void OnBusError(int signal, siginfo_t* info, void* context)
{
    const auto at = reinterpret_cast<std::uintptr_t>(info->si_addr);
    for (MappingGuard& guard : g_mappingGuards)
    {
        const std::uintptr_t begin = guard.begin.load();
        const std::uintptr_t end = guard.end.load();
        if (begin == 0 || at < begin || at >= end)
            continue;
        guard.cut.store(true);
        const std::uintptr_t page = at & ~(g_pageSize - 1);
        if (::mmap(reinterpret_cast<void*>(page), end - page, PROT_READ,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) != MAP_FAILED)
            return;
        break;
    }
    // Not a watched mapping: what the signal would have done without us.
    if ((g_previousBusAction.sa_flags & SA_SIGINFO) != 0 && g_previousBusAction.sa_sigaction)
    {
        g_previousBusAction.sa_sigaction(signal, info, context);
        return;
    }
    if ((g_previousBusAction.sa_flags & SA_SIGINFO) == 0 &&
        g_previousBusAction.sa_handler != SIG_DFL && g_previousBusAction.sa_handler != SIG_IGN)
    {
        g_previousBusAction.sa_handler(signal);
        return;
    }
    // The access repeats on return and the default action ends the process.
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    ::sigaction(SIGBUS, &fallback, nullptr);
}

bool WatchForBusErrors()
{
    static const bool watching = [] {
        g_pageSize = PageSize();
        struct sigaction action = {};
        action.sa_sigaction = OnBusError;
        action.sa_flags = SA_SIGINFO;
        sigemptyset(&action.sa_mask);
        return ::sigaction(SIGBUS, &action, &g_previousBusAction) == 0;
    }();
    return watching;
}

void PauseIfAsked(const char* variable, const char* value)
{
    const char* asked = std::getenv(variable);
    if (asked && std::strcmp(asked, value) == 0)
        static_cast<void>(std::raise(SIGSTOP));
}

} // namespace

std::size_t FolderLength(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? 0 : slash + 1;
}

const std::string_view kLineEnd = "\n";

std::vector<std::string> Arguments(int argc, char** argv)
{
    return std::vector<std::string>(argv, argv + argc);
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
    return TakeRegular(opened, file);
}

MappedFile::~MappedFile()
{
    Unmap();
}

bool MappedFile::CutShort() const
{
    return m_guard >= 0 && g_mappingGuards[m_guard].cut.load();
}

void MappedFile::Unmap()
{
    if (!m_data)
        return;
    MappingGuard& guard = g_mappingGuards[m_guard];
    guard.begin.store(0);
    guard.end.store(0);
    ::munmap(const_cast<char*>(m_data), m_size);
    guard.taken.store(false);
    m_data = nullptr;
    m_size = 0;
    m_guard = -1;
}

int MapForReading(const File& file, std::size_t size, MappedFile& mapped)
{
    if (size == 0)
        return EINVAL;
    if (!WatchForBusErrors())
        return ENOSYS;
    int slot = 0;
    for (bool free = false; slot < static_cast<int>(std::size(g_mappingGuards));
         ++slot, free = false)
        if (g_mappingGuards[slot].taken.compare_exchange_strong(free, true))
            break;
    if (slot == static_cast<int>(std::size(g_mappingGuards)))
        return ENOSYS;
    void* data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, Fd(file), 0);
    MappingGuard& guard = g_mappingGuards[slot];
    if (data == MAP_FAILED)
    {
        const int error = errno;
        guard.taken.store(false);
        return error;
    }
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    guard.cut.store(false);
    guard.end.store(begin + ((size + g_pageSize - 1) & ~(g_pageSize - 1)));
    guard.begin.store(begin);
    mapped.Unmap();
    mapped.m_data = static_cast<const char*>(data);
    mapped.m_size = size;
    mapped.m_guard = slot;
    return 0;
}

int OpenStandardInput(File& file)
{
    const int fd = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        return errno;
    file = File(fd);
    return 0;
}

bool SameFile(const File& file, const char* path)
{
    struct stat opened = {};
    struct stat named = {};
    return ::fstat(Fd(file), &opened) == 0 && ::stat(path, &named) == 0 &&
           S_ISREG(opened.st_mode) && S_ISREG(named.st_mode) && opened.st_dev == named.st_dev &&
           opened.st_ino == named.st_ino;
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

int Locate(const char* path, SaveTarget& target)
{
    using Kind = SaveTarget::Kind;
    std::string current = path;
    for (int hops = 0;; ++hops)
    {
        int fd = -1;
        if (NamesOwnDescriptor(current, fd))
        {
            target.kind = Kind::Descriptor;
            target.path.clear();
            return DuplicateForWriting(fd, target.descriptor);
        }
        struct stat info = {};
        if (::lstat(current.c_str(), &info) != 0)
        {
            if (errno != ENOENT)
                return errno;
            target.kind = Kind::Missing;
            target.path = std::move(current);
            return 0;
        }
        if (!S_ISLNK(info.st_mode))
        {
            target.kind = S_ISREG(info.st_mode)   ? Kind::Regular
                          : S_ISDIR(info.st_mode) ? Kind::Folder
                                                  : Kind::Other;
            target.path = std::move(current);
            return 0;
        }
        if (hops == kMaxLinks)
            return ELOOP;
        if (const int error = ReadLink(current, info, current))
            return error;
    }
}

int CheckWritable(const std::string& path)
{
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0 ? 0 : errno;
}

int CreateBeside(const std::string& target, bool targetExists, NewFile& created, bool& inPlace)
{
    inPlace = false;
    struct stat old = {};
    if (targetExists && ::stat(target.c_str(), &old) != 0)
        return errno;
    // A new file would take the place of one name only.
    if (targetExists && old.st_nlink > 1)
    {
        inPlace = true;
        return 0;
    }
    if (const int error = OpenFolderOf(target, created.folder))
        return error;
    int error = CreateUnnamed(created);
    if (error == EOPNOTSUPP)
        error = CreateNamed(created, target);
    if (error)
    {
        static_cast<void>(created.folder.Close());
        inPlace = targetExists && (error == EACCES || error == EPERM);
        return inPlace ? 0 : error;
    }
    if (targetExists)
    {
        if (!KeepOwner(Fd(created.file), old))
        {
            Discard(created);
            inPlace = true;
            return 0;
        }
        if (::fchmod(Fd(created.file), old.st_mode & 07777) != 0)
        {
            error = errno;
            Discard(created);
            return error;
        }
    }
    return 0;
}

int Commit(NewFile& created, const std::string& target)
{
    if (const int error = Sync(created.file))
        return error;
    const std::string base(BaseName(target));
    const int folder = Fd(created.folder);
    const StopSignalsHeld held;
    if (created.name.empty())
    {
        // Where nothing is in the way, the file takes the target's name at
        // once; otherwise a name of its own, to be renamed over the target.
        int error = LinkUnnamed(created, base);
        if (!error)
        {
            error = created.file.Close();
            if (error)
                static_cast<void>(::unlinkat(folder, base.c_str(), 0));
            else
                SyncFolder(created.folder);
            return error;
        }
        if (error != EEXIST)
            return error;
        if ((error = LinkUnderFreshName(created, target)))
            return error;
    }
    if (const int error = created.file.Close())
        return error;
    if (::renameat(folder, created.name.c_str(), folder, base.c_str()) != 0)
        return errno;
    UnwatchName(created);
    SyncFolder(created.folder);
    return 0;
}

void Discard(NewFile& created)
{
    static_cast<void>(created.file.Close());
    if (!created.name.empty())
    {
        const StopSignalsHeld held;
        static_cast<void>(::unlinkat(Fd(created.folder), created.name.c_str(), 0));
        UnwatchName(created);
    }
    static_cast<void>(created.folder.Close());
}

int OpenForRewrite(const std::string& path, File& file)
{
    File opened;
    if (const int error = OpenNonBlocking(path.c_str(), O_RDWR, opened))
        return error;
    struct stat info = {};
    if (::fstat(Fd(opened), &info) != 0)
        return errno;
    if (!S_ISREG(info.st_mode))
        return EINVAL;
    file = std::move(opened);
    return 0;
}

int Rewind(File& file)
{
    return ::lseek(Fd(file), 0, SEEK_SET) == 0 ? 0 : errno;
}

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

int OpenInPlace(const char* path, File& file)
{
    // Non-blocking: a FIFO without a reader fails the open (ENXIO) rather
    // than waiting for one.
    return OpenNonBlocking(path, O_WRONLY, file);
}

void PausePointForTests()
{
    if (std::getenv("QUORRIN_TEST_SAVE_PAUSE"))
        static_cast<void>(std::raise(SIGSTOP));
}

void ReadPausePointForTests(const char* stage)
{
    PauseIfAsked("QUORRIN_TEST_READ_PAUSE", stage);
}

void AdviseReadSoon(const void* data, std::size_t size)
{
#ifdef MADV_POPULATE_READ
    const auto begin = reinterpret_cast<std::uintptr_t>(data) & ~(PageSize() - 1);
    const auto end = reinterpret_cast<std::uintptr_t>(data) + size;
    // Refused advice (an older kernel) changes nothing; pages past the end
    // of a file that shrank are left for the read to find.
    if (size > 0)
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_READ);
#else
    (void)data;
    (void)size;
#endif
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

const char kPathSeparator = '/';

int OpenFolder(const Folder* in, const std::string& name, bool followLink, Folder& folder,
               FileIdentity& identity)
{
    const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY | (followLink ? 0 : O_NOFOLLOW);
    const int fd = ::openat(in ? Fd(in->handle) : AT_FDCWD, name.c_str(), flags);
    if (fd < 0)
        return errno;
    File opened(fd);
    struct stat info = {};
    if (::fstat(fd, &info) != 0)
        return errno;
    identity = {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
    folder.handle = std::move(opened);
    return 0;
}

namespace
{

EntryKind KindOfMode(mode_t mode)
{
    if (S_ISDIR(mode))
        return EntryKind::Folder;
    if (S_ISREG(mode))
        return EntryKind::Regular;
    return S_ISLNK(mode) ? EntryKind::Link : EntryKind::Other;
}

struct DirCloser
{
    void operator()(DIR* dir) const { ::closedir(dir); }
};

} // namespace

int ListFolder(const Folder& folder, const std::function<void(const char* name, EntryKind kind)>& take)
{
    // The listing takes a descriptor of its own; the duplicate shares the
    // position, hence the rewind.
    const int fd = ::fcntl(Fd(folder.handle), F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        return errno;
    const std::unique_ptr<DIR, DirCloser> dir(::fdopendir(fd));
    if (!dir)
    {
        const int error = errno;
        ::close(fd);
        return error;
    }
    ::rewinddir(dir.get());
    for (;;)
    {
        errno = 0;
        const dirent* entry = ::readdir(dir.get());
        if (!entry)
            return errno;
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;
        EntryKind kind = EntryKind::Unknown;
        switch (entry->d_type)
        {
        case DT_DIR:
            kind = EntryKind::Folder;
            break;
        case DT_REG:
            kind = EntryKind::Regular;
            break;
        case DT_LNK:
            kind = EntryKind::Link;
            break;
        case DT_UNKNOWN:
            break;
        default:
            kind = EntryKind::Other;
        }
        take(name, kind);
    }
}

int KindOf(const Folder& folder, const std::string& name, bool followLink, EntryKind& kind)
{
    struct stat info = {};
    if (::fstatat(Fd(folder.handle), name.c_str(), &info, followLink ? 0 : AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    kind = KindOfMode(info.st_mode);
    return 0;
}

int OpenForReadingIn(const Folder& folder, const std::string& name, bool followLink, File& file)
{
    File opened;
    if (const int error = OpenNonBlockingAt(Fd(folder.handle), name.c_str(),
                                            O_RDONLY | (followLink ? 0 : O_NOFOLLOW), opened))
        return error;
    return TakeRegular(opened, file);
}

} // namespace quorrin::platform
