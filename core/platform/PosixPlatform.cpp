// Linux and other POSIX systems.
#include "Platform.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <iterator>
#include <memory>
#include <sched.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/stat.h>
#ifdef __linux__
#include <sys/vfs.h>
#ifdef __linux__
#include <sys/xattr.h>
#endif
#endif
#include <unistd.h>
#include <utility>

namespace quorrin::platform
{

namespace
{

int Fd(const File& file)
{
    return static_cast<int>(file.Native());
}

// The first descriptor that is not standard input, output or error.
constexpr int kFirstOwn = 3;

// A descriptor of a file of our own never takes the number of a standard
// one that the process was started without: what is written to standard
// output must not reach it, and a path naming standard output must not name
// it. A new descriptor is moved above them; -1 stays -1, with errno.
int AboveStandard(int fd)
{
    if (fd < 0 || fd >= kFirstOwn)
        return fd;
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, kFirstOwn);
    const int error = errno;
    static_cast<void>(::close(fd));
    errno = error;
    return moved;
}

// Opens without blocking, then makes the descriptor blocking again, so that
// later reads and writes wait as usual.
int OpenNonBlockingAt(int folder, const char* path, int flags, File& file)
{
    const int fd = AboveStandard(::openat(folder, path, flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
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

void FactsOf(const struct stat& info, FileFacts& facts)
{
    facts.kind = S_ISREG(info.st_mode)    ? FileKind::Regular
                 : S_ISDIR(info.st_mode)  ? FileKind::Folder
                 : S_ISLNK(info.st_mode)  ? FileKind::Link
                 : S_ISFIFO(info.st_mode) ? FileKind::Pipe
                                          : FileKind::Other;
    facts.size = info.st_size > 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
    facts.links = static_cast<std::uint64_t>(info.st_nlink);
    facts.device = static_cast<std::uint64_t>(info.st_dev);
    facts.identity = static_cast<std::uint64_t>(info.st_ino);
    facts.mode = static_cast<std::uint32_t>(info.st_mode);
    facts.owner = static_cast<std::uint32_t>(info.st_uid);
    facts.group = static_cast<std::uint32_t>(info.st_gid);
}

// False on the file systems whose files the kernel makes as they are read,
// whose sizes say nothing of what a read gives.
bool SizeOnDiskIsContent(int fd)
{
#ifdef __linux__
    struct statfs info = {};
    if (::fstatfs(fd, &info) != 0)
        return true;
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

// Stop signals: SIGINT, SIGTERM and SIGHUP. While a new file has a name
// before it is complete, or a file rewritten in place is neither its earlier
// self nor whole, those of them that would end the process anyway (left at
// their default action) get a handler that removes the name or writes the
// earlier bytes back, and then ends the process by the same signal. Other
// dispositions (ignored, a handler of the program's own) stay as they are.
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kStopSignalCount = sizeof kStopSignals / sizeof kStopSignals[0];

static_assert(std::atomic<int>::is_always_lock_free, "read in a signal handler");
std::atomic<int> g_pendingFolder{-1}; // -1 while no name is pending
char g_pendingName[NAME_MAX + 1];
std::atomic<int> g_rewritten{-1}; // -1 while no file is being rewritten
const char* g_earlierBytes = nullptr;
std::size_t g_earlierSize = 0;
struct sigaction g_previousActions[kStopSignalCount];
bool g_handled[kStopSignalCount];

// Only calls that are safe in a signal handler.
void PutEarlierBack(int fd)
{
    std::size_t done = 0;
    while (done < g_earlierSize)
    {
        const ssize_t n = ::pwrite(fd, g_earlierBytes + done, g_earlierSize - done,
                                   static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += static_cast<std::size_t>(n);
    }
    if (::ftruncate(fd, static_cast<off_t>(g_earlierSize)) == 0)
        static_cast<void>(::fsync(fd));
}

extern "C" void OnStopSignal(int signal)
{
    const int saved = errno;
    const int folder = g_pendingFolder.load();
    if (folder >= 0)
        static_cast<void>(::unlinkat(folder, g_pendingName, 0));
    const int rewritten = g_rewritten.load();
    if (rewritten >= 0)
        PutEarlierBack(rewritten);
    errno = saved;
    // Blocked while this handler runs: delivered, with its default action,
    // as soon as it returns.
    static_cast<void>(std::signal(signal, SIG_DFL));
    static_cast<void>(std::raise(signal));
}

// Call with the stop signals held.
void HandleStopSignals()
{
    struct sigaction action = {};
    action.sa_handler = OnStopSignal;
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
void RestoreStopSignals()
{
    for (int i = 0; i < kStopSignalCount; ++i)
        if (std::exchange(g_handled[i], false))
            ::sigaction(kStopSignals[i], &g_previousActions[i], nullptr);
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

// Call with the stop signals held.
void WatchName(const Folder& folder, const std::string& name)
{
    std::memcpy(g_pendingName, name.c_str(), name.size() + 1);
    g_pendingFolder.store(Fd(folder.handle));
    HandleStopSignals();
}

// Call with the stop signals held.
void UnwatchName()
{
    g_pendingFolder.store(-1);
    RestoreStopSignals();
}

std::string ProcPathOf(int fd)
{
    return "/proc/self/fd/" + std::to_string(fd);
}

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
    if (::linkat(AT_FDCWD, ProcPathOf(Fd(file)).c_str(), Fd(folder.handle), name.c_str(),
                 AT_SYMLINK_FOLLOW) == 0)
        return 0;
    return errno;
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

} // namespace

int File::Close()
{
    if (!IsOpen())
        return 0;
    return ::close(static_cast<int>(Release())) == 0 ? 0 : errno;
}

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

int OpenStandardInput(File& file)
{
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

bool LooksResident(const void* data, std::size_t size)
{
    if (size == 0)
        return true;
    const std::uintptr_t page = PageSize();
    const auto begin = reinterpret_cast<std::uintptr_t>(data) & ~(page - 1);
    const auto last = (reinterpret_cast<std::uintptr_t>(data) + size - 1) & ~(page - 1);
    // The first page, one in the middle and the last.
    const std::uintptr_t samples[] = {begin, (begin + (last - begin) / 2) & ~(page - 1), last};
    for (const std::uintptr_t at : samples)
    {
        unsigned char resident = 0;
        if (::mincore(reinterpret_cast<void*>(at), page, &resident) != 0)
            return true; // cannot tell
        if ((resident & 1) == 0)
            return false;
    }
    return true;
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

int ReadLink(const char* path, std::string& target)
{
    // Some links report no size; grow until the whole target fits.
    struct stat info = {};
    if (::lstat(path, &info) != 0)
        return errno;
    std::string link(info.st_size > 0 ? static_cast<std::size_t>(info.st_size) + 1 : PATH_MAX,
                     '\0');
    ssize_t length;
    while ((length = ::readlink(path, link.data(), link.size())) ==
           static_cast<ssize_t>(link.size()))
        link.resize(link.size() * 2);
    if (length < 0)
        return errno;
    link.resize(static_cast<std::size_t>(length));
    target = std::move(link);
    return 0;
}

bool IsOwnDescriptorFolder(std::string_view folder)
{
    const std::string name(folder.empty() ? std::string_view(".") : folder);
    char* const real = ::realpath(name.c_str(), nullptr);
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

int DuplicateForWriting(int number, File& file)
{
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

int CheckWritable(const char* path)
{
    return ::faccessat(AT_FDCWD, path, W_OK, AT_EACCESS) == 0 ? 0 : errno;
}

int OpenForRewrite(const char* path, File& file)
{
    File opened;
    if (const int error = OpenNonBlocking(path, O_RDWR, opened))
        return error;
    struct stat info = {};
    if (::fstat(Fd(opened), &info) != 0)
        return errno;
    if (!S_ISREG(info.st_mode))
        return EINVAL;
    file = std::move(opened);
    return 0;
}

int LockForRewrite(File& file)
{
    while (::flock(Fd(file), LOCK_EX) != 0)
        if (errno != EINTR)
            return errno;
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

void BeginRewrite(const File& file, std::string_view earlier)
{
    const StopSignalsHeld held;
    g_earlierBytes = earlier.data();
    g_earlierSize = earlier.size();
    g_rewritten.store(Fd(file));
    HandleStopSignals();
}

void EndRewrite()
{
    const StopSignalsHeld held;
    g_rewritten.store(-1);
    RestoreStopSignals();
}

int OpenForWriting(const char* path, File& file)
{
    // Non-blocking: a FIFO without a reader fails the open (ENXIO) rather
    // than waiting for one.
    return OpenNonBlocking(path, O_WRONLY, file);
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

int OpenFolder(std::string_view path, Folder& folder)
{
    // Only the folder's place: creating files in it needs no right to read it.
#ifdef O_PATH
    constexpr int kPlaceOnly = O_PATH;
#else
    constexpr int kPlaceOnly = O_RDONLY;
#endif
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
    if (::getrandom(&bits, sizeof bits, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof bits))
        return bits;
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return (static_cast<std::uint64_t>(::getpid()) << 40) ^ static_cast<std::uint64_t>(now.tv_nsec);
}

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
    const StopSignalsHeld held;
    const int created = ::openat(Fd(folder.handle), name.c_str(),
                                 O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (created < 0)
        return errno;
    const int fd = AboveStandard(created);
    if (fd < 0)
    {
        const int error = errno;
        static_cast<void>(::unlinkat(Fd(folder.handle), name.c_str(), 0));
        return error;
    }
    file = File(fd);
    WatchName(folder, name);
    return 0;
}

int NamePending(const Folder& folder, const File& file, const std::string& name)
{
    if (name.size() > NAME_MAX)
        return ENAMETOOLONG;
    const StopSignalsHeld held;
    // Watched before the link exists, so that it is never unwatched.
    WatchName(folder, name);
    const int error = LinkUnnamed(folder, file, name);
    if (error)
        UnwatchName();
    return error;
}

int NameUnnamed(const Folder& folder, const File& file, const std::string& name)
{
    return LinkUnnamed(folder, file, name);
}

int ReplaceWithPending(const Folder& folder, File& file, const std::string& name,
                       const std::string& target)
{
    if (const int error = file.Close())
        return error;
    const StopSignalsHeld held;
    if (::renameat(Fd(folder.handle), name.c_str(), Fd(folder.handle), target.c_str()) != 0)
        return errno;
    UnwatchName();
    return 0;
}

void RemovePending(const Folder& folder, File& file, const std::string& name)
{
    static_cast<void>(file.Close());
    const StopSignalsHeld held;
    static_cast<void>(::unlinkat(Fd(folder.handle), name.c_str(), 0));
    UnwatchName();
}

void RemoveName(const Folder& folder, const std::string& name)
{
    static_cast<void>(::unlinkat(Fd(folder.handle), name.c_str(), 0));
}

void SyncFolder(const Folder& folder)
{
    const int fd = ::openat(Fd(folder.handle), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0)
    {
        static_cast<void>(::fsync(fd));
        static_cast<void>(::close(fd));
    }
}

int TakeAccessOf(const File& file, const FileFacts& earlier, bool& ownerKept)
{
    struct stat now = {};
    if (::fstat(Fd(file), &now) != 0)
        return errno;
    ownerKept = (now.st_uid == earlier.owner && now.st_gid == earlier.group) ||
                ::fchown(Fd(file), earlier.owner, earlier.group) == 0;
    if (!ownerKept)
        return 0;
    return ::fchmod(Fd(file), earlier.mode & 07777) == 0 ? 0 : errno;
}

#ifdef __linux__
namespace
{

constexpr char kAccessList[] = "system.posix_acl_access";

// The attributes that belong to a file's content and access; a security
// label is the system's to give, and a default list is a folder's.
bool Carried(std::string_view name)
{
    return name == kAccessList || name.rfind("user.", 0) == 0 || name.rfind("trusted.", 0) == 0;
}

bool NoAttributesHere(int error)
{
    return error == ENOTSUP || error == ENODATA;
}

// The value of name on the file at path, or the error.
int AttributeValue(const char* path, const char* name, std::string& value)
{
    for (;;)
    {
        const ssize_t size = ::getxattr(path, name, nullptr, 0);
        if (size < 0)
            return errno;
        value.resize(static_cast<std::size_t>(size));
        const ssize_t got = ::getxattr(path, name, value.data(), value.size());
        if (got >= 0)
        {
            value.resize(static_cast<std::size_t>(got));
            return 0;
        }
        if (errno != ERANGE) // else it grew in between
            return errno;
    }
}

} // namespace
#endif

int TakeAttributesOf(const Folder& folder, const std::string& name, const File& file)
{
#ifdef __linux__
    // Read through a handle that needs no permission to read the file: a
    // write-only file has attributes too.
    const int fd = ::openat(Fd(folder.handle), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const File earlier(fd);
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    std::string names;
    int error = 0;
    for (;;)
    {
        const ssize_t size = ::listxattr(path.c_str(), nullptr, 0);
        if (size < 0)
        {
            error = errno;
            break;
        }
        names.resize(static_cast<std::size_t>(size));
        const ssize_t got = ::listxattr(path.c_str(), names.data(), names.size());
        if (got >= 0)
        {
            names.resize(static_cast<std::size_t>(got));
            break;
        }
        if (errno != ERANGE)
        {
            error = errno;
            break;
        }
    }
    if (NoAttributesHere(error))
        return 0;
    if (error)
        return error;
    bool accessList = false;
    std::string value;
    for (std::size_t at = 0; at < names.size();)
    {
        const char* const attribute = names.c_str() + at;
        at += std::strlen(attribute) + 1;
        if (!Carried(attribute))
            continue;
        if ((error = AttributeValue(path.c_str(), attribute, value)))
        {
            if (error == ENODATA) // removed in between
                continue;
            return error;
        }
        if (::fsetxattr(Fd(file), attribute, value.data(), value.size(), 0) != 0)
            return errno;
        accessList = accessList || std::strcmp(attribute, kAccessList) == 0;
    }
    if (!accessList && ::fremovexattr(Fd(file), kAccessList) != 0 && !NoAttributesHere(errno))
        return errno;
    return 0;
#else
    static_cast<void>(folder);
    static_cast<void>(name);
    static_cast<void>(file);
    return 0;
#endif
}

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

int ListFolder(const Folder& folder,
               const std::function<void(const char* name, bool known, FileKind kind)>& take)
{
    // The listing takes a descriptor of its own; the duplicate shares the
    // position, hence the rewind.
    const int fd = ::fcntl(Fd(folder.handle), F_DUPFD_CLOEXEC, kFirstOwn);
    if (fd < 0)
        return errno;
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
        errno = 0;
        const dirent* entry = ::readdir(dir.get());
        if (!entry)
            return errno;
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;
        switch (entry->d_type)
        {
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

int OpenForReadingIn(const Folder& folder, const std::string& name, bool followLinks, File& file)
{
    return OpenNonBlockingAt(Fd(folder.handle), name.c_str(),
                             O_RDONLY | (followLinks ? 0 : O_NOFOLLOW), file);
}

} // namespace quorrin::platform
