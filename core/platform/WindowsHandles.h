// What the Windows platform files share: handles, the system's error codes
// as errno values, and paths as the system takes them.
#ifndef QUORRIN_CORE_PLATFORM_WINDOWSHANDLES_H
#define QUORRIN_CORE_PLATFORM_WINDOWSHANDLES_H

#include "Platform.h"

#include <windows.h>

#include <string>
#include <string_view>

namespace quorrin::platform
{

// Reading shares the file with writers and with a rename or a delete: a
// script that an editor holds open still reads.
inline constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// Larger reads and writes are split: their sizes are 32-bit.
inline constexpr std::size_t kMaxTransfer = std::size_t{1} << 30;

HANDLE Handle(const File& file);

// The system's error code as the errno value the rest of the core reports,
// whose texts read as they do on Linux.
int ErrnoOf(DWORD error);
// The last error of this thread, as ErrnoOf gives it.
int LastError();

// A path as the system takes it: UTF-16, in its long form when it is long.
// False for bytes that are not UTF-8: no file has such a name.
bool ToWide(std::string_view utf8, std::wstring& wide);

// CreateFileW with a UTF-8 path. 0 or the error.
int Open(std::string_view path, DWORD access, DWORD share, DWORD disposition, DWORD flags,
         File& file);

// The path of name in a folder (whose path ends in a separator or is empty).
std::string PathIn(const Folder& folder, const std::string& name);

} // namespace quorrin::platform

#endif
