// The operating system's calls that reading and saving a file need, and the
// facts it knows about files; no choices of its own: what to do with a fact
// is decided above, once for every platform (ScriptLoader, WatchedMapping,
// SafeFileWriter, SaveInterruption, FolderWalk).
// Implemented per platform by what each part touches: files and folders
// (PosixFiles.cpp, WindowsFiles.cpp), mappings and memory, signals, owners,
// modes and attributes (see docs/architecture.md).
//
// Errors are errno values (ENOENT, EISDIR, ...); a platform whose own codes
// differ maps them, so that messages and callers stay the same everywhere.
// Paths are bytes: as the file system has them on POSIX, UTF-8 on Windows.
#ifndef QUORRIN_CORE_PLATFORM_PLATFORM_H
#define QUORRIN_CORE_PLATFORM_PLATFORM_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quorrin::platform
{

// An open file, closed when it goes; move-only. On POSIX a file the
// platform opens never takes the number of standard input, output or
// error, should the process have been started without one: what is written
// to standard output never reaches it.
class File
{
public:
    File() = default;
    explicit File(std::intptr_t native) : m_native(native) {}
    File(File&& other) noexcept : m_native(other.Release()) {}
    File& operator=(File&& other) noexcept
    {
        if (this != &other)
        {
            static_cast<void>(Close());
            m_native = other.Release();
        }
        return *this;
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File() { static_cast<void>(Close()); }

    bool IsOpen() const { return m_native != kClosed; }
    std::intptr_t Native() const { return m_native; }
    std::intptr_t Release()
    {
        const std::intptr_t native = m_native;
        m_native = kClosed;
        return native;
    }
    // 0, or the error of a failed close (a write that was deferred to it).
    int Close();

    static constexpr std::intptr_t kClosed = -1;

private:
    std::intptr_t m_native = kClosed;
};

enum class FileKind
{
    Regular,
    Folder,
    Link,  // a symbolic link, when asked not to follow it (on Windows only in a listing)
    Pipe,  // a FIFO or a pipe
    Other, // a device, a terminal, a socket
};

// What the system tells of a file.
struct FileFacts
{
    FileKind kind = FileKind::Other;
    std::uint64_t size = 0;  // as the system reports it; 0 also where it does not know
    std::uint64_t links = 1; // the names the file has
    // Which file it is: two equal pairs are one file (device and inode; on
    // Windows volume serial number and file index).
    std::uint64_t device = 0;
    std::uint64_t identity = 0;
    // What a file put in its place would keep (POSIX mode, owner, group).
    std::uint32_t mode = 0;
    std::uint32_t owner = 0;
    std::uint32_t group = 0;
    // Of a folder: whether every user may make names in it, and whether its
    // sticky bit lets only a name's owner and the folder's remove or rename
    // it (/tmp has both). Never on Windows.
    bool writableByAll = false;
    bool sticky = false;
};

// The user this process acts as towards files, as FileFacts::owner tells
// owners (the effective user id); 0 on Windows, which tells no owners.
std::uint32_t EffectiveUser();

// Facts of an open file. 0 or the error.
int Examine(const File& file, FileFacts& facts);

// Whether the size an open regular file reports is what reading it gives:
// not so on the file systems the kernel makes up as they are read (procfs,
// sysfs and the like).
bool SizeIsContent(const File& file);

// Facts of what path names, its links followed or not (Windows follows
// them always). 0 or the error (ENOENT when it names nothing).
int ExamineName(const char* path, bool followLinks, FileFacts& facts);

// Opens path for reading without ever waiting on the way (a FIFO would
// block the open); whatever it is. 0 or the error: ENOENT and the like,
// EISDIR for a folder where the system opens no folders.
int OpenForReading(const char* path, File& file);

// Standard input as a File of its own (a duplicate of the process's, so that
// closing it leaves standard input open), whatever it is: a pipe, a
// terminal, a redirected file. 0, or the error (EBADF when it is closed).
int OpenStandardInput(File& file);

// Whether standard input is a terminal (on Windows a console; the NUL device
// is none).
bool StandardInputIsTerminal();

// Reads up to size bytes; got is 0 at the end of the file. 0 or the error.
int ReadSome(File& file, char* into, std::size_t size, std::size_t& got);

// Reads up to size bytes from offset on; got is 0 at the end of the file.
// 0 or the error. Whether the file's own position moves differs between
// systems: a file is read by ReadSome or by ReadAt, not both at once.
int ReadAt(const File& file, std::uint64_t offset, char* into, std::size_t size, std::size_t& got);

// Advice that an open file will be read in order, from its start to its end:
// where the system can, it fetches further ahead. Changes no contents.
void AdviseReadInOrder(const File& file);

// Writes all of bytes. 0 or the error.
int WriteAll(File& file, std::string_view bytes);

// A whole open file mapped read-only into memory, unmapped when it goes;
// move-only. Should the file shrink while mapped, a read past its new end
// is a bus error (see CatchBusErrors).
class MappedFile
{
public:
    MappedFile() = default;
    MappedFile(MappedFile&& other) noexcept { Take(other); }
    MappedFile& operator=(MappedFile&& other) noexcept
    {
        if (this != &other)
        {
            Unmap();
            Take(other);
        }
        return *this;
    }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    ~MappedFile();

    const char* Data() const { return m_data; }
    std::size_t Size() const { return m_size; }

private:
    friend int MapForReading(const File& file, std::size_t size, MappedFile& mapped);
    void Unmap();
    void Take(MappedFile& other) noexcept
    {
        m_data = other.m_data;
        m_size = other.m_size;
        other.m_data = nullptr;
        other.m_size = 0;
    }

    const char* m_data = nullptr;
    std::size_t m_size = 0;
};

// Maps the first size bytes (size > 0) of an open regular file. 0, or the
// error: ENOMEM when there is no room, ENOSYS where the platform maps no
// files (Windows: a read past the end of a mapped file that shrank raises
// an exception that only structured exception handling could catch).
int MapForReading(const File& file, std::size_t size, MappedFile& mapped);

// The size of a page of memory, a power of two.
std::uintptr_t PageSize();

// Bus errors: a read of a mapped file past its end, after the file shrank
// (SIGBUS). The first call has each of them call react first, with the
// address read; react may only make calls that are safe in a signal
// handler. When it returns true the read is made again; otherwise the
// signal does what it would have done without it. True when they are
// caught (later calls tell the first's result); false where the platform
// cannot catch them, and always on Windows.
bool CatchBusErrors(bool (*react)(std::uintptr_t address));

// Safe in a signal handler: puts zero-filled read-only pages in place of
// the mapped memory from begin (page-aligned) to end. True when it did.
bool ZeroPages(std::uintptr_t begin, std::uintptr_t end);

// Advice that bytes in memory (a mapped file's, say) will all be read soon:
// where the system can, their pages are mapped in now, in one go. Changes no
// contents or results.
void AdviseReadSoon(const void* data, std::size_t size);

// Whether the pages of bytes in memory (a mapped file's) look to be in
// memory already, judged by a few of them; true where the system cannot
// tell.
bool LooksResident(const void* data, std::size_t size);

// Advice that a buffer will be filled soon, whole: on systems that can, use
// large pages for it. Changes no contents or results.
void AdviseLargeBuffer(void* data, std::size_t size);

// The number of processors this process may run on, at least 1.
unsigned UsableProcessors();

// Saving.

// The text of the symbolic link at path, as the link holds it. 0 or the
// error (EINVAL: no link; always so on Windows).
int ReadLink(const char* path, std::string& target);

// Whether folder is where the names of this process's own open descriptors
// are (/dev/fd, /proc/self/fd); never on Windows.
bool IsOwnDescriptorFolder(std::string_view folder);

// A duplicate of this process's descriptor number, sharing its position and
// its append mode. 0, or ENOENT when it is not open (as opening its name
// says), EBADF when it is open only for reading.
int DuplicateForWriting(int number, File& file);

// 0 when this process may write to the existing file at path, else the error
// that opening it for writing would give (EACCES, EROFS, ...).
int CheckWritable(const char* path);

// Opens an existing regular file for reading and writing from its start,
// truncating nothing. 0 or the error (EINVAL for no regular file).
int OpenForRewrite(const char* path, File& file);

// Waits until no other process holds the lock of the open file, then holds
// it until the file and every duplicate of it are closed, so that rewrites
// of one file in place come one at a time. 0 or the error: ENOLCK,
// EOPNOTSUPP or ENOSYS where the file system has no such locks. On Windows
// 0 at once: a file opened to be rewritten is not shared with writers.
int LockForRewrite(File& file);

// A second handle of the same open file, sharing its position and its lock.
// 0 or the error.
int Duplicate(const File& file, File& copy);

// The stop signals: SIGINT, SIGTERM and SIGHUP on POSIX; none on Windows,
// where a console's Ctrl-C ends the process as a kill does.

// Holds the stop signals back from this thread while it lives.
class StopSignalsHeld
{
public:
    StopSignalsHeld();
    ~StopSignalsHeld();
    StopSignalsHeld(const StopSignalsHeld&) = delete;
    StopSignalsHeld& operator=(const StopSignalsHeld&) = delete;

private:
    alignas(8) unsigned char m_previous[128]; // the thread's signal mask before
};

// Call with the stop signals held. Until ReleaseStopSignals, each stop
// signal that would end the process (left at its default action) first
// calls react, and then ends the process as it would have; those the
// program ignores or handles itself stay as they are. react may only make
// calls that are safe in a signal handler: on POSIX, File::Close,
// WriteAll, Rewind, Resize, Sync and RemoveName make no others.
void CatchStopSignals(void (*react)());
// Call with the stop signals held.
void ReleaseStopSignals();

// Opens something that exists (a FIFO, a device) for writing, failing at
// once rather than waiting for a reader (ENXIO).
int OpenForWriting(const char* path, File& file);

// Moves an open file's position back to its start. 0 or the error.
int Rewind(File& file);

// Makes an open file size bytes long. 0 or the error.
int Resize(File& file, std::uint64_t size);

// Writes what the file holds through to disk. 0 (also where the file is of a
// kind that has nothing to sync) or the error.
int Sync(File& file);

// A folder new files are made in; platforms that work relative to an open
// folder hold it open.
struct Folder
{
    File handle;
    std::string path; // as given; empty for the current folder
};

// Opens the folder at path (empty: the current one) to make files in;
// reading it need not be allowed. 0 or the error.
int OpenFolder(std::string_view path, Folder& folder);

// Random bits, for names nobody guesses.
std::uint64_t RandomBits();

// Makes a file without a name in folder, for writing, with the permissions
// any newly created file gets there, one that NameUnnamed can name later.
// 0 or the error: EOPNOTSUPP where the system makes no such file.
int CreateUnnamed(const Folder& folder, File& file);

// Makes the new file name in folder, for writing, with the permissions any
// newly created file gets there; EEXIST when the name is taken (ENAMETOOLONG
// past the system's limit on names). On Windows the name goes however the
// process ends until ReplaceWithPending or RemovePending; on POSIX that is
// left to the caller (CatchStopSignals).
int CreatePending(const Folder& folder, const std::string& name, File& file);

// Gives the unnamed file a name in folder, as CreatePending's is.
// 0 or the error; EEXIST when the name is taken.
int NamePending(const Folder& folder, const File& file, const std::string& name);

// Gives the unnamed file a name in folder for good. 0 or the error; EEXIST
// when the name is taken.
int NameUnnamed(const Folder& folder, const File& file, const std::string& name);

// Closes the file of the pending name and renames it to target in the same
// folder, which is at every moment either its earlier self or the new
// file. 0 or the error; the name is then still pending.
int ReplaceWithPending(const Folder& folder, File& file, const std::string& name,
                       const std::string& target);

// Closes the file of the pending name, if open, and removes the name.
void RemovePending(const Folder& folder, File& file, const std::string& name);

// Removes name from folder; a failure is not reported.
void RemoveName(const Folder& folder, const char* name);

// Makes a rename in folder last; a failure is not reported.
void SyncFolder(const Folder& folder);

// Owners, modes and attributes. On Windows a new file has what any new
// file in its folder gets (its access list comes from the folder): there
// is nothing to set, and these calls succeed at once or find nothing.

// Gives an open file an owner and a group. 0 or the error.
int SetOwner(File& file, std::uint32_t owner, std::uint32_t group);

// Gives an open file the permission bits (07777) of mode. 0 or the error.
int SetMode(File& file, std::uint32_t mode);

struct Attribute
{
    std::string name; // as Linux names them: "user.x", "system.posix_acl_access", ...
    std::string value;
};

// The extended attributes of the file called name in folder whose names
// wanted takes (access lists among them, as Linux keeps them), read through
// a handle that needs no right to read the file; one removed meanwhile is
// left out. 0 (none, where the file system or the platform keeps none) or
// the error.
int ReadAttributes(const Folder& folder, const std::string& name,
                   bool (*wanted)(std::string_view attribute), std::vector<Attribute>& attributes);

// Sets or removes an extended attribute of an open file. 0 or the error:
// ENODATA for none to remove, ENOTSUP where the file system keeps none.
int SetAttribute(File& file, const Attribute& attribute);
int RemoveAttribute(File& file, const char* name);

// Walking folders: each is opened inside the one above it, so that no path
// from where the walk began need fit the system's limit on paths.

// Opens the folder name inside in (with in nullptr, the folder at the path
// name) to list what is in it; a link at name is followed only when
// followLinks (else ELOOP). 0, ENOTDIR for something that is no folder, or
// the system's error. folder.path is the folder's whole path on platforms
// that open by paths (Windows), empty elsewhere.
int OpenFolderToList(const Folder* in, const std::string& name, bool followLinks, Folder& folder);

// Hands each name in a folder opened to list, but "." and "..", to take,
// with its kind where the listing tells it (known false otherwise; ExamineIn
// tells). 0 or the error of the listing. take may throw; the listing then
// ends.
int ListFolder(const Folder& folder,
               const std::function<void(const char* name, bool known, FileKind kind)>& take);

// Facts of name in a folder opened to list, its link followed or not.
int ExamineIn(const Folder& folder, const std::string& name, bool followLinks, FileFacts& facts);

// Opens name in a folder opened to list, for reading, as OpenForReading
// does; a link at name is followed only when followLinks (else ELOOP).
int OpenForReadingIn(const Folder& folder, const std::string& name, bool followLinks, File& file);

} // namespace quorrin::platform

#endif
