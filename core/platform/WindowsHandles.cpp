// Windows: handles, error codes and paths, for every Windows platform file.
#include "WindowsHandles.h"

#include <cerrno>
#include <climits>

namespace quorrin::platform
{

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

namespace
{

// Paths this long or longer take their long form (\\?\C:\... or
// \\?\UNC\server\...), which Windows opens whatever its settings: its old
// limit is MAX_PATH, less the room for a name in a new folder.
constexpr std::size_t kLongPath = MAX_PATH - 12;

void ToLongForm(std::wstring& path)
{
    if (path.rfind(L"\\\\?\\", 0) == 0 || path.rfind(L"\\\\.\\", 0) == 0)
        return;
    // The long form is taken as it is: '/', "." and ".." are resolved first.
    const DWORD size = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0)
        return;
    std::wstring full(size, L'\0');
    const DWORD length = ::GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
    if (length == 0 || length >= size)
        return;
    full.resize(length);
    path = full.rfind(L"\\\\", 0) == 0 ? L"\\\\?\\UNC\\" + full.substr(2) : L"\\\\?\\" + full;
}

} // namespace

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
    if (::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, wide.data(),
                              length) != length)
        return false;
    // Should the long form fail, the system says what is wrong with the path.
    if (wide.size() >= kLongPath)
        ToLongForm(wide);
    return true;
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

std::string PathIn(const Folder& folder, const std::string& name)
{
    return folder.path + name;
}

} // namespace quorrin::platform
