// Windows: files and folders: opening, reading, writing, naming and listing.
// Paths arrive as UTF-8 and go to the system as UTF-16 (WindowsHandles).
#include "WideText.h"
#include "WindowsHandles.h"

#include <cerrno>
#include <cstdint>
#include <utility>

namespace quorrin::platform
{

namespace
{

bool IsFolder(const char* path)
{
    std::wstring wide;
    if (!ToWide(path, wide))
        return false;
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool SetDeleteOnClose(File& file, bool deleteIt)
{
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = deleteIt ? TRUE : FALSE;
    return ::SetFileInformationByHandle(Handle(file), FileDispositionInfo, &disposition,
                                        sizeof disposition);
}

} // namespace

int File::Close()
{
    if (!IsOpen())
        return 0;
    return ::CloseHandle(reinterpret_cast<HANDLE>(Release())) ? 0 : LastError();
}

int Examine(const File& file, FileFacts& facts)
{
    facts = FileFacts();
    // A pipe, a console or another device.
    const DWORD type = ::GetFileType(Handle(file));
    if (type == FILE_TYPE_PIPE)
        facts.kind = FileKind::Pipe;
    if (type != FILE_TYPE_DISK)
        return 0;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(Handle(file), &info))
        return LastError();
    facts.kind = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? FileKind::Folder
                                                                    : FileKind::Regular;
    facts.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    facts.links = info.nNumberOfLinks;
    facts.device = info.dwVolumeSerialNumber;
    facts.identity = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    return 0;
}

bool SizeIsContent(const File&)
{
    return true;
}

int ExamineName(const char* path, bool, FileFacts& facts)
{
    // Opened only to look at, with no access asked; backup semantics let a
    // folder open too.
    File opened;
    if (const int error = Open(path, 0, kShareAll, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                               opened))
        return error;
    return Examine(opened, facts);
}

int OpenForReading(const char* path, File& file)
{
    const int error = Open(path, GENERIC_READ, kShareAll, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN,
                           file);
    // A folder does not open as a file at all: the system denies access.
    if (error == EACCES && IsFolder(path))
        return EISDIR;
    return error;
}

int OpenStandardInput(File& file)
{
    const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
    if (input == nullptr || input == INVALID_HANDLE_VALUE)
        return EBADF;
    HANDLE duplicate = nullptr;
    if (!::DuplicateHandle(::GetCurrentProcess(), input, ::GetCurrentProcess(), &duplicate, 0,
                           FALSE, DUPLICATE_SAME_ACCESS))
        return LastError();
    file = File(reinterpret_cast<std::intptr_t>(duplicate));
    return 0;
}

bool StandardInputIsTerminal()
{
    // A console answers for its mode; NUL, which the C library takes for a
    // terminal, does not.
    DWORD mode = 0;
    return ::GetConsoleMode(::GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
}

int ReadSome(File& file, char* into, std::size_t size, std::size_t& got)
{
    DWORD read = 0;
    const auto wanted = static_cast<DWORD>(size < kMaxTransfer ? size : kMaxTransfer);
    if (!::ReadFile(Handle(file), into, wanted, &read, nullptr))
    {
        // A pipe whose writer has gone: its end.
        if (::GetLastError() != ERROR_BROKEN_PIPE)
            return LastError();
        read = 0;
    }
    got = read;
    return 0;
}

int WriteAll(File& file, std::string_view bytes)
{
    while (!bytes.empty())
    {
        DWORD written = 0;
        const auto size = static_cast<DWORD>(bytes.size() < kMaxTransfer ? bytes.size()
                                                                         : kMaxTransfer);
        if (!::WriteFile(Handle(file), bytes.data(), size, &written, nullptr))
            return LastError();
        if (written == 0)
            return EIO;
        bytes.remove_prefix(written);
    }
    return 0;
}

int ReadAt(const File& file, std::uint64_t offset, char* into, std::size_t size, std::size_t& got)
{
    OVERLAPPED at = {};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD read = 0;
    const auto wanted = static_cast<DWORD>(size < kMaxTransfer ? size : kMaxTransfer);
    if (!::ReadFile(Handle(file), into, wanted, &read, &at))
    {
        if (::GetLastError() != ERROR_HANDLE_EOF)
            return LastError();
        read = 0;
    }
    got = read;
    return 0;
}

void AdviseReadInOrder(const File&)
{
    // The cache manager finds sequential reading by itself.
}

// A symbolic link in a save's place is replaced like a file, as Windows' own
// programs do when they save: none is reported.
int ReadLink(const char*, std::string&)
{
    return EINVAL;
}

bool IsOwnDescriptorFolder(std::string_view)
{
    return false;
}

int DuplicateForWriting(int, File&)
{
    return ENOENT;
}

int CheckWritable(const char* path)
{
    std::wstring wide;
    if (!ToWide(path, wide))
        return EILSEQ;
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return LastError();
    return (attributes & FILE_ATTRIBUTE_READONLY) ? EACCES : 0;
}

int OpenForRewrite(const char* path, File& file)
{
    File opened;
    if (const int error = Open(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING,
                               0, opened))
        return error;
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileType(Handle(opened)) != FILE_TYPE_DISK ||
        !::GetFileInformationByHandle(Handle(opened), &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return EINVAL;
    file = std::move(opened);
    return 0;
}

// OpenForRewrite shares the file with readers only: a second rewrite
// cannot open it meanwhile.
int LockForRewrite(File&)
{
    return 0;
}

int Duplicate(const File& file, File& copy)
{
    HANDLE duplicate = nullptr;
    if (!::DuplicateHandle(::GetCurrentProcess(), Handle(file), ::GetCurrentProcess(), &duplicate,
                           0, FALSE, DUPLICATE_SAME_ACCESS))
        return LastError();
    copy = File(reinterpret_cast<std::intptr_t>(duplicate));
    return 0;
}

int OpenForWriting(const char* path, File& file)
{
    return Open(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING, 0, file);
}

int Rewind(File& file)
{
    return ::SetFilePointerEx(Handle(file), LARGE_INTEGER{}, nullptr, FILE_BEGIN) ? 0 : LastError();
}

int Resize(File& file, std::uint64_t size)
{
    LARGE_INTEGER end{};
    end.QuadPart = static_cast<LONGLONG>(size);
    if (!::SetFilePointerEx(Handle(file), end, nullptr, FILE_BEGIN) ||
        !::SetEndOfFile(Handle(file)))
        return LastError();
    return 0;
}

int Sync(File& file)
{
    if (::FlushFileBuffers(Handle(file)))
        return 0;
    // A console or a pipe has nothing to sync.
    const DWORD error = ::GetLastError();
    return error == ERROR_INVALID_HANDLE || error == ERROR_INVALID_FUNCTION ? 0 : ErrnoOf(error);
}

// Files are made by their whole paths: nothing is held open.
int OpenFolder(std::string_view path, Folder& folder)
{
    folder.path = std::string(path);
    return 0;
}

std::uint64_t RandomBits()
{
    LARGE_INTEGER now{};
    ::QueryPerformanceCounter(&now);
    return (static_cast<std::uint64_t>(::GetCurrentProcessId()) << 40) ^
           static_cast<std::uint64_t>(now.QuadPart);
}

int CreateUnnamed(const Folder&, File&)
{
    return EOPNOTSUPP;
}

int CreatePending(const Folder& folder, const std::string& name, File& file)
{
    File created;
    if (const int error = Open(PathIn(folder, name), GENERIC_WRITE | DELETE, 0, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, created))
        return error;
    // Until it is committed the system deletes it when it is closed, also
    // when the process ends in any way.
    if (!SetDeleteOnClose(created, true))
    {
        const int failed = LastError();
        static_cast<void>(created.Close());
        std::wstring wide;
        if (ToWide(PathIn(folder, name), wide))
            ::DeleteFileW(wide.c_str());
        return failed;
    }
    file = std::move(created);
    return 0;
}

int NamePending(const Folder&, const File&, const std::string&)
{
    return ENOSYS;
}

int NameUnnamed(const Folder&, const File&, const std::string&)
{
    return ENOSYS;
}

int ReplaceWithPending(const Folder& folder, File& file, const std::string& name,
                       const std::string& target)
{
    if (file.IsOpen())
    {
        if (!SetDeleteOnClose(file, false))
            return LastError();
        if (const int error = file.Close())
            return error;
    }
    std::wstring from;
    std::wstring to;
    if (!ToWide(PathIn(folder, name), from) || !ToWide(PathIn(folder, target), to))
        return EILSEQ;
    // One rename, which happens whole or not at all. ReplaceFileW would keep
    // more of the old file (its ACL, its creation time), but some of its
    // failures leave the old file moved away and the new one not in place.
    if (!::MoveFileExW(from.c_str(), to.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return LastError();
    return 0;
}

void RemovePending(const Folder& folder, File& file, const std::string& name)
{
    static_cast<void>(file.Close());
    RemoveName(folder, name.c_str());
}

void RemoveName(const Folder& folder, const char* name)
{
    std::wstring wide;
    if (ToWide(PathIn(folder, name), wide))
        ::DeleteFileW(wide.c_str());
}

void SyncFolder(const Folder&)
{
    // MOVEFILE_WRITE_THROUGH has made the rename last.
}

namespace
{

// Symbolic links and junctions; other reparse points (files kept in the
// cloud, say) are what they hold.
bool IsLink(DWORD attributes, DWORD reparseTag)
{
    return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
           (reparseTag == IO_REPARSE_TAG_SYMLINK || reparseTag == IO_REPARSE_TAG_MOUNT_POINT);
}

// Whether path is a link, from its entry in its folder.
int IsLinkAt(const std::string& path, bool& link)
{
    std::wstring wide;
    if (!ToWide(path, wide))
        return EILSEQ;
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileExW(wide.c_str(), FindExInfoBasic, &found,
                                             FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE)
        return LastError();
    ::FindClose(search);
    link = IsLink(found.dwFileAttributes, found.dwReserved0);
    return 0;
}

// Refuses a link where links are not to be followed.
int CheckFollow(const std::string& path, bool followLinks)
{
    bool link = false;
    if (followLinks)
        return 0;
    if (const int error = IsLinkAt(path, link))
        return error;
    return link ? ELOOP : 0;
}

} // namespace

int OpenFolderToList(const Folder* in, const std::string& name, bool followLinks, Folder& folder)
{
    const std::string path = in ? PathIn(*in, name) : name;
    if (const int error = CheckFollow(path, followLinks))
        return error;
    File opened;
    if (const int error = Open(path, 0, kShareAll, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                               opened))
        return error;
    FileFacts facts;
    if (const int error = Examine(opened, facts))
        return error;
    if (facts.kind != FileKind::Folder)
        return ENOTDIR;
    folder.handle = std::move(opened);
    // What is in it is opened by paths made with PathIn.
    const bool separated = path.empty() || path.back() == '\\' || path.back() == '/' ||
                           path.back() == ':';
    folder.path = separated ? path : path + '\\';
    return 0;
}

int ListFolder(const Folder& folder,
               const std::function<void(const char* name, bool known, FileKind kind)>& take)
{
    std::wstring pattern;
    if (!ToWide(PathIn(folder, "*"), pattern))
        return EILSEQ;
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                                             FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE)
        return ::GetLastError() == ERROR_FILE_NOT_FOUND ? 0 : LastError();
    struct Closer
    {
        HANDLE search;
        ~Closer() { ::FindClose(search); }
    } closer{search};
    do
    {
        const std::wstring_view name = found.cFileName;
        if (name == L"." || name == L"..")
            continue;
        const FileKind kind = IsLink(found.dwFileAttributes, found.dwReserved0) ? FileKind::Link
                              : (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                                  ? FileKind::Folder
                                  : FileKind::Regular;
        take(ToUtf8(found.cFileName).c_str(), true, kind);
    } while (::FindNextFileW(search, &found));
    return ::GetLastError() == ERROR_NO_MORE_FILES ? 0 : LastError();
}

int ExamineIn(const Folder& folder, const std::string& name, bool followLinks, FileFacts& facts)
{
    const std::string path = PathIn(folder, name);
    bool link = false;
    if (!followLinks)
    {
        if (const int error = IsLinkAt(path, link))
            return error;
        if (link)
        {
            facts = FileFacts();
            facts.kind = FileKind::Link;
            return 0;
        }
    }
    return ExamineName(path.c_str(), true, facts);
}

int OpenForReadingIn(const Folder& folder, const std::string& name, bool followLinks, File& file)
{
    const std::string path = PathIn(folder, name);
    if (const int error = CheckFollow(path, followLinks))
        return error;
    return OpenForReading(path.c_str(), file);
}

} // namespace quorrin::platform
