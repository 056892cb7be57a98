// What reading and saving a file need from the operating system, and
// nothing else: the rest of the core is the same on every platform. One
// implementation file per platform (PosixPlatform.cpp).
//
// Errors are errno values (ENOENT, EISDIR, ...); a platform whose own codes
// differ maps them, so that messages and callers stay the same everywhere.
#ifndef QUORRIN_CORE_PLATFORM_PLATFORM_H
#define QUORRIN_CORE_PLATFORM_PLATFORM_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quorrin::platform
{

// An open file, closed when it goes; move-only.
class File
{
public:
    File() = default;
    explicit File(std::intptr_t native) : m_native(native) {}
    File(File&& other) noexcept : m_native(other.Release()) {}
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File();

    bool IsOpen() const { return m_native != kClosed; }
    std::intptr_t Native() const { return m_native; }
    std::intptr_t Release();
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

// Reads up to size bytes; got is 0 at the end of the file. 0 or the error.
int ReadSome(File& file, char* into, std::size_t size, std::size_t& got);

// Writes all of bytes. 0 or the error.
int WriteAll(File& file, std::string_view bytes);

// What is at a path, following links.
enum class PathKind
{
    Missing,
    Regular,
    Folder,
    Other, // a FIFO, a device
};
int Examine(const char* path, PathKind& kind);

// Follows symbolic links from path to the name of the file itself, which
// need not exist yet. 0 or the error.
int ResolveLinks(std::string& path);

// A complete new file being made beside its target.
struct NewFile
{
    File file;
    std::string name;
};

// Creates a new file in target's folder under a name of its own, with the
// permissions any newly created file gets there; when target exists, with
// its mode (and owner, where the process may set it) instead.
int CreateBeside(const std::string& target, bool targetExists, NewFile& created);

// Syncs the new file to disk, closes it and puts it in place of target in
// one step. 0 or the error; the new file is then still there to discard.
int Commit(NewFile& created, const std::string& target);

// Closes and removes a new file that is not to be committed.
void Discard(NewFile& created);

// Opens something that exists and is no regular file (a FIFO, a device) for
// writing, failing at once rather than waiting for a reader.
int OpenInPlace(const char* path, File& file);

// The number of processors this process may run on, at least 1.
unsigned UsableProcessors();

// Advice that a buffer will be filled soon, whole: on systems that can, use
// large pages for it. Changes no contents or results.
void AdviseLargeBuffer(void* data, std::size_t size);

} // namespace quorrin::platform

#endif
