// Windows. Paths arrive as UTF-8 and go to the system as UTF-16; the
// system's error codes become the errno values the rest of the core reports,
// whose texts read as they do on Linux.
#include "Platform.h"

#include "../Paths.h"

#include <windows.h>

#include <shellapi.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

namespace quorrin::platform
{

namespace
{

// Reading shares the file with writers and with a rename or a delete: a
// script that an editor holds open still reads.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// Larger reads and writes are split: their sizes are 32-bit.
constexpr std::size_t kMaxTransfer = std::size_t{1} << 30;

HANDLE Handle(const File& file)
{
    return reinterpret_cast<HANDLE>(file.Native());
}

int ErrnoOf(DWORD error)
{
    switch (error)
    {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
    case ERROR_CANNOT_MAKE:
    case ERROR_NETWORK_ACCESS_DENIED:
        return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return ENOMEM;
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    case ERROR_DIRECTORY:
        return ENOTDIR;
    case ERROR_NOT_SAME_DEVICE:
        return EXDEV;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
        return EPIPE;
    case ERROR_NO_UNICODE_TRANSLATION:
        return EILSEQ;
    default:
        return EIO;
    }
}

int LastError()
{
    return ErrnoOf(::GetLastError());
}

// False for bytes that are not UTF-8: no file has such a name.
bool ToWide(std::string_view utf8, std::wstring& wide)
{
    wide.clear();
    if (utf8.empty())
        return true;
    if (utf8.size() > INT_MAX)
        return false;
    const int size = static_cast<int>(utf8.size());
    const int length = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size,
                                             nullptr, 0);
    if (length <= 0)
        return false;
    wide.resize(static_cast<std::size_t>(length));
    return ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, wide.data(),
                                 length) == length;
}

std::string ToUtf8(const wchar_t* wide)
{
    const int length = ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 1)
        return std::string();
    std::string utf8(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, utf8.data(), length, nullptr, nullptr);
    utf8.pop_back(); // the terminating NUL
    return utf8;
}

int Open(std::string_view path, DWORD access, DWORD share, DWORD disposition, DWORD flags,
         File& file)
{
    std::wstring wide;
    if (!ToWide(path, wide))
        return EILSEQ;
    const HANDLE handle = ::CreateFileW(wide.c_str(), access, share, nullptr, disposition, flags,
                                        nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return LastError();
    file = File(reinterpret_cast<std::intptr_t>(handle));
    return 0;
}

bool IsFolder(const char* path)
{
    std::wstring wide;
    if (!ToWide(path, wide))
        return false;
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::uint64_t RandomBits(int attempt)
{
    LARGE_INTEGER now{};
    ::QueryPerformanceCounter(&now);
    std::uint64_t bits = (static_cast<std::uint64_t>(::GetCurrentProcessId()) << 40) ^
                         static_cast<std::uint64_t>(now.QuadPart) ^
                         (static_cast<std::uint64_t>(attempt) * 0x9E3779B97F4A7C15ULL);
    // Spread the clock's low bits over all of them (splitmix64's finish).
    bits = (bits ^ (bits >> 30)) * 0xBF58476D1CE4E5B9ULL;
    bits = (bits ^ (bits >> 27)) * 0x94D049BB133111EBULL;
    return bits ^ (bits >> 31);
}

bool SetDeleteOnClose(File& file, bool deleteIt)
{
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = deleteIt ? TRUE : FALSE;
    return ::SetFileInformationByHandle(Handle(file), FileDispositionInfo, &disposition,
                                        sizeof disposition);
}

// At most max bytes of a UTF-8 name, not cutting a character in two.
std::string_view Shortened(std::string_view name, std::size_t max)
{
    if (name.size() <= max)
        return name;
    std::size_t end = max;
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80)
        --end;
    return name.substr(0, end);
}

} // namespace

std::size_t FolderLength(std::string_view path)
{
    const std::size_t separator = path.find_last_of("\\/");
    if (separator != std::string_view::npos)
        return separator + 1;
    // "C:name": a name in the drive's current folder.
    const bool drive = path.size() >= 2 && path[1] == ':' &&
                       ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
    return drive ? 2 : 0;
}

const std::string_view kLineEnd = "\r\n";

std::vector<std::string> Arguments(int argc, char** argv)
{
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (!wide)
        return std::vector<std::string>(argv, argv + argc);
    std::vector<std::string> arguments;
    arguments.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        arguments.push_back(ToUtf8(wide[i]));
    ::LocalFree(wide);
    return arguments;
}

int File::Close()
{
    if (!IsOpen())
        return 0;
    return ::CloseHandle(reinterpret_cast<HANDLE>(Release())) ? 0 : LastError();
}

int OpenForReading(const char* path, File& file)
{
    File opened;
    const int error = Open(path, GENERIC_READ, kShareAll, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN,
                           opened);
    // A folder does not open as a file at all: the system denies access.
    if (error == EACCES && IsFolder(path))
        return EISDIR;
    if (error)
        return error;
    // A pipe, a console or another device.
    if (::GetFileType(Handle(opened)) != FILE_TYPE_DISK)
        return EINVAL;
    file = std::move(opened);
    return 0;
}

// Windows maps no files here: a mapped file that shrinks raises an
// exception on the next read of it, which only structured exception
// handling could turn into an error. Scripts are read instead.
MappedFile::~MappedFile() = default;

bool MappedFile::CutShort() const
{
    return false;
}

void MappedFile::Unmap() {}

int MapForReading(const File&, std::size_t, MappedFile&)
{
    return ENOSYS;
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

bool SameFile(const File& file, const char* path)
{
    File named;
    if (Open(path, 0, kShareAll, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, named) != 0)
        return false;
    BY_HANDLE_FILE_INFORMATION a{};
    BY_HANDLE_FILE_INFORMATION b{};
    const auto regular = [](const File& f, BY_HANDLE_FILE_INFORMATION& info) {
        return ::GetFileType(Handle(f)) == FILE_TYPE_DISK &&
               ::GetFileInformationByHandle(Handle(f), &info) &&
               !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    };
    return regular(file, a) && regular(named, b) &&
           a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
           a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
}

bool SizeOf(const File& file, std::uint64_t& size)
{
    LARGE_INTEGER length{};
    if (!::GetFileSizeEx(Handle(file), &length) || length.QuadPart <= 0)
        return false;
    size = static_cast<std::uint64_t>(length.QuadPart);
    return true;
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

int Locate(const char* path, SaveTarget& target)
{
    // The path is kept as given: a symbolic link in its place is replaced
    // like a file, as Windows' own programs do when they save.
    target.path = path;
    target.kind = SaveTarget::Kind::Missing;
    // Opened only to look at, with no access asked; backup semantics let a
    // folder open too.
    File opened;
    const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS;
    if (const int error = Open(path, 0, kShareAll, OPEN_EXISTING, flags, opened))
        return error == ENOENT ? 0 : error;
    if (::GetFileType(Handle(opened)) != FILE_TYPE_DISK)
    {
        target.kind = SaveTarget::Kind::Other;
        return 0;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(Handle(opened), &info))
        return LastError();
    target.kind = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? SaveTarget::Kind::Folder
                                                                     : SaveTarget::Kind::Regular;
    return 0;
}

int CheckWritable(const std::string& path)
{
    std::wstring wide;
    if (!ToWide(path, wide))
        return EILSEQ;
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return LastError();
    return (attributes & FILE_ATTRIBUTE_READONLY) ? EACCES : 0;
}

int CreateBeside(const std::string& target, bool targetExists, NewFile& created, bool& inPlace)
{
    inPlace = false;
    if (targetExists)
    {
        // A new file would take the place of one name only.
        File old;
        BY_HANDLE_FILE_INFORMATION info{};
        if (const int error = Open(target, 0, kShareAll, OPEN_EXISTING, 0, old))
            return error;
        if (!::GetFileInformationByHandle(Handle(old), &info))
            return LastError();
        if (info.nNumberOfLinks > 1)
        {
            inPlace = true;
            return 0;
        }
    }
    // The new file gets what any new file in the folder gets (its ACL comes
    // from the folder), whether or not target exists.
    static constexpr char kLetters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const std::string_view name = Shortened(BaseName(target), 200);
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        std::uint64_t bits = RandomBits(attempt);
        std::string temp(FolderOf(target));
        temp += '.';
        temp += name;
        temp += '.';
        for (int i = 0; i < 8; ++i, bits /= 62)
            temp += kLetters[bits % 62];
        const int error = Open(temp, GENERIC_WRITE | DELETE, 0, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                               created.file);
        if (error == EEXIST)
            continue;
        if (error)
        {
            inPlace = targetExists && error == EACCES;
            return inPlace ? 0 : error;
        }
        created.name = std::move(temp);
        // Until it is committed the system deletes it when it is closed,
        // also when the process ends in any way.
        if (!SetDeleteOnClose(created.file, true))
        {
            const int failed = LastError();
            Discard(created);
            return failed;
        }
        return 0;
    }
    return EEXIST;
}

int Commit(NewFile& created, const std::string& target)
{
    if (const int error = Sync(created.file))
        return error;
    if (!SetDeleteOnClose(created.file, false))
        return LastError();
    if (const int error = created.file.Close())
        return error;
    std::wstring from;
    std::wstring to;
    if (!ToWide(created.name, from) || !ToWide(target, to))
        return EILSEQ;
    // One rename, which happens whole or not at all. ReplaceFileW would keep
    // more of the old file (its ACL, its creation time), but some of its
    // failures leave the old file moved away and the new one not in place.
    if (!::MoveFileExW(from.c_str(), to.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return LastError();
    created.name.clear();
    return 0;
}

void Discard(NewFile& created)
{
    static_cast<void>(created.file.Close());
    std::wstring wide;
    if (!created.name.empty() && ToWide(created.name, wide))
        ::DeleteFileW(wide.c_str());
    created.name.clear();
}

int OpenForRewrite(const std::string& path, File& file)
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

int OpenInPlace(const char* path, File& file)
{
    return Open(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING, 0, file);
}

// There is no stopping a process to continue it later: it waits at a pause
// point until the test ends it.
void PausePointForTests()
{
    if (std::getenv("QUORRIN_TEST_SAVE_PAUSE"))
        ::Sleep(INFINITE);
}

void ReadPausePointForTests(const char* stage)
{
    const char* asked = std::getenv("QUORRIN_TEST_READ_PAUSE");
    if (asked && std::strcmp(asked, stage) == 0)
        ::Sleep(INFINITE);
}

void AdviseReadSoon(const void*, std::size_t)
{
    // Only mapped files would gain, and none are mapped.
}

unsigned UsableProcessors()
{
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system) && process != 0)
        return static_cast<unsigned>(__builtin_popcountll(process));
    return 1;
}

void AdviseLargeBuffer(void*, std::size_t)
{
    // Large pages need a privilege that programs are not given.
}

const char kPathSeparator = '\\';

namespace
{

std::string Joined(const Folder& folder, const std::string& name)
{
    const std::string& path = folder.path;
    const bool separated = !path.empty() && FolderLength(path) == path.size();
    return separated ? path + name : path + kPathSeparator + name;
}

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

} // namespace

int OpenFolder(const Folder* in, const std::string& name, bool followLink, Folder& folder,
               FileIdentity& identity)
{
    const std::string path = in ? Joined(*in, name) : name;
    bool link = false;
    if (!followLink)
    {
        if (const int error = IsLinkAt(path, link))
            return error;
        if (link)
            return ELOOP;
    }
    File opened;
    if (const int error = Open(path, 0, kShareAll, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                               opened))
        return error;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(Handle(opened), &info))
        return LastError();
    if (!(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return ENOTDIR;
    identity = {info.dwVolumeSerialNumber,
                (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
    folder.handle = std::move(opened);
    folder.path = path;
    return 0;
}

int ListFolder(const Folder& folder, const std::function<void(const char* name, EntryKind kind)>& take)
{
    std::wstring pattern;
    if (!ToWide(Joined(folder, "*"), pattern))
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
        EntryKind kind = EntryKind::Regular;
        if (IsLink(found.dwFileAttributes, found.dwReserved0))
            kind = EntryKind::Link;
        else if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            kind = EntryKind::Folder;
        take(ToUtf8(found.cFileName).c_str(), kind);
    } while (::FindNextFileW(search, &found));
    return ::GetLastError() == ERROR_NO_MORE_FILES ? 0 : LastError();
}

int KindOf(const Folder& folder, const std::string& name, bool followLink, EntryKind& kind)
{
    const std::string path = Joined(folder, name);
    bool link = false;
    if (const int error = IsLinkAt(path, link))
        return error;
    if (link && !followLink)
    {
        kind = EntryKind::Link;
        return 0;
    }
    // Opening follows the link to what it leads to.
    File opened;
    if (const int error = Open(path, 0, kShareAll, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                               opened))
        return error;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(Handle(opened), &info))
        return LastError();
    kind = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? EntryKind::Folder
                                                              : EntryKind::Regular;
    return 0;
}

int OpenForReadingIn(const Folder& folder, const std::string& name, bool followLink, File& file)
{
    const std::string path = Joined(folder, name);
    bool link = false;
    if (!followLink)
    {
        if (const int error = IsLinkAt(path, link))
            return error;
        if (link)
            return ELOOP;
    }
    return OpenForReading(path.c_str(), file);
}

} // namespace quorrin::platform
