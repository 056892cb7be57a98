// Windows. A console shows bytes in its own code page, rarely UTF-8: text
// for one goes as UTF-16 through WriteConsoleW instead, a block at a time,
// allocating nothing.
#include "Console.h"

#include <windows.h>

#include <io.h>

#include <cerrno>

namespace quorrin::platform
{

namespace
{

// UTF-8 bytes converted at a time, into as many UTF-16 units at most: on the
// stack, since a report of memory running out comes this way too.
constexpr std::size_t kBlockBytes = 4096;

// The start of a character that the last write of each stream cut short.
struct Tail
{
    char bytes[4];
    std::size_t size = 0;
};
Tail g_outputTail;
Tail g_errorTail;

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

bool IsContinuation(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// How many bytes the character that starts with lead has.
std::size_t SequenceLength(char lead)
{
    const auto byte = static_cast<unsigned char>(lead);
    return byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
}

// How much of bytes ends on a whole character: all of it, or all but the
// start of a character that the bytes cut short. Stray bytes count as whole
// (the console shows them as U+FFFD).
std::size_t WholeLength(std::string_view bytes)
{
    for (std::size_t back = 1; back <= 4 && back <= bytes.size(); ++back)
    {
        const char byte = bytes[bytes.size() - back];
        if (!IsContinuation(byte))
            return SequenceLength(byte) > back ? bytes.size() - back : bytes.size();
    }
    return bytes.size();
}

// Writes whole characters.
bool WriteWhole(HANDLE console, std::string_view utf8)
{
    wchar_t units[kBlockBytes];
    while (!utf8.empty())
    {
        std::string_view block = utf8.substr(0, kBlockBytes);
        if (block.size() < utf8.size() && WholeLength(block) > 0)
            block = block.substr(0, WholeLength(block));
        const int count = ::MultiByteToWideChar(CP_UTF8, 0, block.data(),
                                                static_cast<int>(block.size()), units,
                                                static_cast<int>(kBlockBytes));
        if (count <= 0)
        {
            errno = EILSEQ;
            return false;
        }
        for (DWORD done = 0; done < static_cast<DWORD>(count);)
        {
            DWORD written = 0;
            if (!::WriteConsoleW(console, units + done, static_cast<DWORD>(count) - done, &written,
                                 nullptr) ||
                written == 0)
            {
                errno = EIO;
                return false;
            }
            done += written;
        }
        utf8.remove_prefix(block.size());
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

bool WriteConsoleText(std::FILE* stream, std::string_view utf8)
{
    const HANDLE console = ConsoleOf(stream);
    if (!console)
        return std::fwrite(utf8.data(), 1, utf8.size(), stream) == utf8.size();
    // What the stream holds comes first.
    if (std::fflush(stream) != 0)
        return false;
    Tail& tail = stream == stderr ? g_errorTail : g_outputTail;
    if (tail.size > 0)
    {
        // The rest of the character the last write cut short, as far as it
        // goes on.
        const std::size_t length = SequenceLength(tail.bytes[0]);
        while (tail.size < length && !utf8.empty() && IsContinuation(utf8.front()))
        {
            tail.bytes[tail.size++] = utf8.front();
            utf8.remove_prefix(1);
        }
        if (tail.size < length && utf8.empty())
            return true;
        const std::size_t size = tail.size;
        tail.size = 0;
        if (!WriteWhole(console, std::string_view(tail.bytes, size)))
            return false;
    }
    const std::size_t whole = WholeLength(utf8);
    for (std::size_t i = whole; i < utf8.size(); ++i)
        tail.bytes[tail.size++] = utf8[i];
    return WriteWhole(console, utf8.substr(0, whole));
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
