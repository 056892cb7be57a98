// Windows. A console shows bytes in its own code page, rarely UTF-8: text
// for one goes as UTF-16 through WriteConsoleW instead, a block at a time.
#include "Console.h"

#include <windows.h>

#include <io.h>

#include <algorithm>
#include <cerrno>
#include <string>

namespace quorrin::platform
{

namespace
{

// UTF-8 bytes converted at a time, and UTF-16 units written at a time.
constexpr std::size_t kBlockBytes = std::size_t{64} * 1024;
constexpr std::size_t kPieceUnits = 8192;

// The start of a character that the last write of each stream cut short.
std::string g_outputTail;
std::string g_errorTail;

// The stream's console, or nothing when it leads elsewhere. A stream that the
// C library found closed at start may have a console since
// (ReachStartingConsole).
HANDLE ConsoleOf(std::FILE* stream)
{
    const int descriptor = _fileno(stream);
    HANDLE handle = descriptor < 0 ? INVALID_HANDLE_VALUE
                                   : reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
    if (handle == INVALID_HANDLE_VALUE)
        handle = ::GetStdHandle(stream == stderr ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE || !::GetConsoleMode(handle, &mode))
        return nullptr;
    return handle;
}

// How much of bytes ends on a whole character: all of it, or all but the
// start of a character that the bytes cut short. Stray bytes count as whole
// (the console shows them as U+FFFD).
std::size_t WholeLength(std::string_view bytes)
{
    for (std::size_t back = 1; back <= 4 && back <= bytes.size(); ++back)
    {
        const auto byte = static_cast<unsigned char>(bytes[bytes.size() - back]);
        if ((byte & 0xC0) == 0x80)
            continue;
        const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return length > back ? bytes.size() - back : bytes.size();
    }
    return bytes.size();
}

bool WriteUnits(HANDLE console, const wchar_t* units, std::size_t count)
{
    while (count > 0)
    {
        std::size_t take = std::min(count, kPieceUnits);
        // A surrogate pair goes in one piece.
        if (take < count && IS_HIGH_SURROGATE(units[take - 1]))
            --take;
        DWORD written = 0;
        if (!::WriteConsoleW(console, units, static_cast<DWORD>(take), &written, nullptr) ||
            written == 0)
        {
            errno = EIO;
            return false;
        }
        units += written;
        count -= written;
    }
    return true;
}

bool LeadsSomewhere(DWORD which)
{
    const HANDLE handle = ::GetStdHandle(which);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
           ::GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

} // namespace

bool WriteText(std::FILE* stream, std::string_view utf8)
{
    const HANDLE console = ConsoleOf(stream);
    if (!console)
        return std::fwrite(utf8.data(), 1, utf8.size(), stream) == utf8.size();
    // What the stream holds comes first.
    if (std::fflush(stream) != 0)
        return false;
    std::string& tail = stream == stderr ? g_errorTail : g_outputTail;
    std::string joined;
    if (!tail.empty())
    {
        joined = tail;
        joined.append(utf8);
        utf8 = joined;
    }
    const std::size_t whole = WholeLength(utf8);
    tail.assign(utf8.substr(whole));
    utf8 = utf8.substr(0, whole);
    std::wstring units;
    while (!utf8.empty())
    {
        std::string_view block = utf8.substr(0, kBlockBytes);
        block = block.substr(0, WholeLength(block));
        if (block.empty())
            block = utf8.substr(0, kBlockBytes);
        units.resize(block.size());
        const int count = ::MultiByteToWideChar(CP_UTF8, 0, block.data(),
                                                static_cast<int>(block.size()), units.data(),
                                                static_cast<int>(units.size()));
        if (count <= 0)
        {
            errno = EILSEQ;
            return false;
        }
        if (!WriteUnits(console, units.data(), static_cast<std::size_t>(count)))
            return false;
        utf8.remove_prefix(block.size());
    }
    return true;
}

bool ReachStartingConsole()
{
    if (LeadsSomewhere(STD_OUTPUT_HANDLE))
        return true;
    // ERROR_ACCESS_DENIED: the program has a console already.
    if (!::AttachConsole(ATTACH_PARENT_PROCESS) && ::GetLastError() != ERROR_ACCESS_DENIED)
        return false;
    for (const DWORD which : {STD_OUTPUT_HANDLE, STD_ERROR_HANDLE})
    {
        if (LeadsSomewhere(which))
            continue;
        const HANDLE console = ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                             FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                             OPEN_EXISTING, 0, nullptr);
        if (console == INVALID_HANDLE_VALUE || !::SetStdHandle(which, console))
            return false;
    }
    return true;
}

} // namespace quorrin::platform
