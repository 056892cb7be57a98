// What reading and saving a file need from the operating system, and
// nothing else: the rest of the core is the same on every platform. One
// implementation file per platform (PosixPlatform.cpp, WindowsPlatform.cpp).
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

// The length of the folder part of path, its last separator included; 0
// for a bare name. The separator is '/'; on Windows also '\\', and a
// drive's "C:" is a folder.
std::size_t FolderLength(std::string_view path);

// How a line of a saved text file ends: LF, or CR LF on Windows, as the C
// library's text mode writes it there.
extern const std::string_view kLineEnd;

// The program's arguments, argv[0] first, as paths are given to the core.
// On Windows they come from the system's UTF-16 command line: argv holds
// them in the ANSI code page, which cannot name every file.
std::vector<std::string> Arguments(int argc, char** argv);

// An open file, closed when it goes; move-only.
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

// Opens a regular file for reading without ever waiting on the way (a FIFO
// would block the open). 0, or ENOENT and the like; EISDIR for a folder,
// EINVAL for anything else that is not a regular file.
int OpenForReading(const char* path, File& file);

// The size of an open file; false when the system does not know it.
bool SizeOf(const File& file, std::uint64_t& size);

// A whole open file mapped read-only into memory, unmapped when it goes;
// move-only. Should the file shrink while mapped, the bytes past its new end
// read as zeros (never a crash) and CutShort tells.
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
    // Whether a read found the file shorter than the mapping.
    bool CutShort() const;

private:
    friend int MapForReading(const File& file, std::size_t size, MappedFile& mapped);
    void Unmap();
    void Take(MappedFile& other) noexcept
    {
        m_data = other.m_data;
        m_size = other.m_size;
        m_guard = other.m_guard;
        other.m_data = nullptr;
        other.m_size = 0;
        other.m_guard = -1;
    }

    const char* m_data = nullptr;
    std::size_t m_size = 0;
    int m_guard = -1; // what watches the mapping for a shrinking file
};

// Maps the first size bytes (size > 0) of an open regular file. 0, or the
// error: ENOMEM when there is no room, ENOSYS where the platform maps no
// files or cannot watch the mapping; the caller then reads the file instead.
int MapForReading(const File& file, std::size_t size, MappedFile& mapped);

// Standard input as a File of its own (a duplicate of the process's, so that
// closing it leaves standard input open), whatever it is: a pipe, a
// terminal, a redirected file. 0, or the error (EBADF when it is closed).
int OpenStandardInput(File& file);

// Whether path, following links, names the same regular file as the open
// file: the same file system and the same file on it (device and inode; on
// Windows volume serial number and file index), so that hard links and
// links to it count too. False when path names nothing, cannot be examined,
// or either is no regular file (a terminal or a pipe is never "the same").
bool SameFile(const File& file, const char* path);

// Reads up to size bytes; got is 0 at the end of the file. 0 or the error.
int ReadSome(File& file, char* into, std::size_t size, std::size_t& got);

// Writes all of bytes. 0 or the error.
int WriteAll(File& file, std::string_view bytes);

// Saving. A save either replaces its target by a complete new file made
// beside it (Locate, CreateBeside, Commit, Discard) or, where a replacement
// would lose something, writes into the target itself, keeping its earlier
// bytes to put back (OpenForRewrite, Rewind, Resize, Sync).

// Where a save's path leads once links are followed.
struct SaveTarget
{
    enum class Kind
    {
        Missing,    // nothing there yet: a new file is made (for a dangling link, where it points)
        Regular,    // an existing regular file
        Folder,     // refused
        Other,      // a FIFO or a device: written directly (OpenInPlace)
        Descriptor, // one of this process's own open descriptors (/dev/stdout and the like)
    };
    Kind kind = Kind::Missing;
    // The file itself once every symbolic link is followed; empty for Descriptor.
    std::string path;
    // For Descriptor: a duplicate of the descriptor the path names, sharing
    // its position and its append mode, so that writes go where it stands.
    File descriptor;
};

// Follows path through its symbolic links to what a save would write. 0 or
// the error of the lookup (ENOTDIR, EACCES, ELOOP, ...); a path naming a
// descriptor that is not open is ENOENT, one open only for reading EBADF.
int Locate(const char* path, SaveTarget& target);

// 0 when this process may write to the existing file at path, else the error
// that opening it for writing would give (EACCES, EROFS, ...).
int CheckWritable(const std::string& path);

// A new file being made beside its target.
struct NewFile
{
    File file;        // open for writing
    File folder;      // the target's folder, for platforms that work relative to it
    std::string name; // the file's name in that folder while it has one
};

// Creates a new file in target's folder with the permissions any newly
// created file gets there; when target exists, with target's mode, owner
// and group. Until Commit or Discard, a process that ends leaves none of it
// behind: the file has no name where the system allows it; otherwise it is
// removed when the process is stopped by SIGINT, SIGTERM or SIGHUP (not by a
// signal that cannot be caught); with QUORRIN_TEST_SAVE_NAMED in the
// environment it gets a name even where it need not, for tests of that way.
// 0 or the error.
// When target exists and a file put in its place would not keep target's
// owner or group, would break its other hard links, or cannot be created in
// target's folder for want of permission, sets inPlace, creates nothing and
// returns 0: the caller then rewrites target itself.
int CreateBeside(const std::string& target, bool targetExists, NewFile& created, bool& inPlace);

// Syncs the new file to disk, closes it and puts it in place of target, which
// is at every moment either its earlier self or the new file. 0 or the error;
// the new file is then still there to Discard.
int Commit(NewFile& created, const std::string& target);

// Closes and removes a new file that is not to be committed.
void Discard(NewFile& created);

// Opens an existing regular file for reading and writing from its start,
// truncating nothing. 0 or the error.
int OpenForRewrite(const std::string& path, File& file);

// Moves an open file's position back to its start. 0 or the error.
int Rewind(File& file);

// Makes an open file size bytes long. 0 or the error.
int Resize(File& file, std::uint64_t size);

// Writes what the file holds through to disk. 0 (also where the file is of a
// kind that has nothing to sync) or the error.
int Sync(File& file);

// Opens something that exists and is no regular file (a FIFO, a device) for
// writing, failing at once rather than waiting for a reader.
int OpenInPlace(const char* path, File& file);

// For tests only: when the environment holds QUORRIN_TEST_SAVE_PAUSE, stops
// the process here until it is continued or killed, so that a test can act at
// a known moment of a save; does nothing otherwise.
void PausePointForTests();

// For tests only: when the environment variable QUORRIN_TEST_READ_PAUSE
// holds stage, stops the process here until it is continued or killed, so
// that a test can change a script at a known moment of its read; does
// nothing otherwise.
void ReadPausePointForTests(const char* stage);

// Advice that bytes in memory (a mapped file's, say) will all be read soon:
// where the system can, their pages are mapped in now, in one go. Changes no
// contents or results.
void AdviseReadSoon(const void* data, std::size_t size);

// The number of processors this process may run on, at least 1.
unsigned UsableProcessors();

// Advice that a buffer will be filled soon, whole: on systems that can, use
// large pages for it. Changes no contents or results.
void AdviseLargeBuffer(void* data, std::size_t size);

// Walking folders. A folder is opened inside one already open, so that no
// path from where the walk began need fit the system's limit on paths.

// The separator put between a folder's path and a name in it.
extern const char kPathSeparator;

// What tells one file from every other on the system: device and inode (on
// Windows the volume serial number and the file index).
struct FileIdentity
{
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const FileIdentity& other) const
    {
        return device == other.device && inode == other.inode;
    }
};

// An open folder; move-only. On Windows, which opens by path, it keeps its
// path too.
struct Folder
{
    File handle;
    std::string path;
};

// Opens the folder name inside in or, with in nullptr, the folder at the path
// name. A link at name is followed only when followLink (else ELOOP). 0,
// ENOTDIR for something that is no folder, or the system's error.
int OpenFolder(const Folder* in, const std::string& name, bool followLink, Folder& folder,
               FileIdentity& identity);

// What an entry of a folder is, as far as a listing tells.
enum class EntryKind
{
    Unknown, // ask KindOf
    Folder,
    Regular,
    Link,
    Other, // a FIFO, a socket, a device
};

// Hands each name in an open folder but "." and ".." to take, with its kind.
// 0 or the error of the listing. take may throw; the listing then ends.
int ListFolder(const Folder& folder, const std::function<void(const char* name, EntryKind kind)>& take);

// What name in the open folder is, its link followed when followLink. 0 or the
// error (ENOENT for a link that leads nowhere).
int KindOf(const Folder& folder, const std::string& name, bool followLink, EntryKind& kind);

// Opens the regular file name in an open folder as OpenForReading does; a
// link at name is followed only when followLink (else ELOOP).
int OpenForReadingIn(const Folder& folder, const std::string& name, bool followLink, File& file);

} // namespace quorrin::platform

#endif
