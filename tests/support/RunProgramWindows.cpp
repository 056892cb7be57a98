// Windows: the arguments go to the child as one UTF-16 command line, quoted
// so that it reads them back as given; its output comes back through
// temporary files, as on POSIX, or is read from a console's screen or from
// its message boxes.
#include "RunProgram.h"

#include <windows.h>

#include <algorithm>

namespace
{

// Converts in two passes: the first call, with no buffer, returns the number of UTF-16 units, and
// the second fills a string of that size. The length is passed explicitly, so no terminating null
// is counted in the result.
std::wstring Wide(const std::string& utf8)
{
    // MultiByteToWideChar treats a length of zero as an error, so empty text is answered before it
    // is called.
    if (utf8.empty())
        return std::wstring();
    const int size = static_cast<int>(utf8.size());
    std::wstring wide(
        static_cast<std::size_t>(::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0)),
        L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(),
                          static_cast<int>(wide.size()));
    return wide;
}

// The quoting that the C runtime and CommandLineToArgvW undo: backslashes
// count only before a quote.
void AppendQuoted(std::wstring& line, const std::wstring& argument)
{
    // An empty argument has to go on to the quotes below, since as "" it still counts as an
    // argument, while bare it would vanish. Bare backslashes need no change here, because no quote
    // follows them.
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos)
    {
        line += argument;
        return;
    }
    line += L'"';
    // The loop has no end condition of its own: each round takes a run of backslashes and the
    // character after it, and the end is tested once the run is counted, since the run may reach
    // it.
    for (auto it = argument.begin();; ++it)
    {
        std::size_t backslashes = 0;
        for (; it != argument.end() && *it == L'\\'; ++it)
            ++backslashes;
        if (it == argument.end())
        {
            // The closing quote comes next, so a trailing run is doubled: the one backslash ending
            // "my dir\" becomes two, which read back as one and leave the quote to close the
            // argument.
            line.append(backslashes * 2, L'\\');
            break;
        }
        // Before a quote, two backslashes become five: four read back as two, and the fifth makes
        // the quote a literal one. Before another character the run stays as it is.
        line.append(*it == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        line += *it;
    }
    line += L'"';
}

// Handles made with these attributes can pass to a child, which CreateProcessW allows when told to
// inherit.
SECURITY_ATTRIBUTES Inheritable()
{
    SECURITY_ATTRIBUTES attributes{};
    attributes.nLength = sizeof attributes;
    attributes.bInheritHandle = TRUE;
    return attributes;
}

// A file for the child's output, gone when closed.
HANDLE OutputFile()
{
    wchar_t folder[MAX_PATH + 1];
    wchar_t name[MAX_PATH + 1];
    // With 0 as its number, GetTempFileNameW picks an unused name and creates the file itself,
    // which is why the open below has to accept an existing one.
    if (!::GetTempPathW(MAX_PATH + 1, folder) || !::GetTempFileNameW(folder, L"qrn", 0, name))
        return INVALID_HANDLE_VALUE;
    SECURITY_ATTRIBUTES inherit = Inheritable();
    return ::CreateFileW(
        name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
}

// Takes over the handle and closes it, which also lets the temporary file be deleted. The child
// wrote through an inherited copy that shares this file position, so without the rewind reading
// would begin where its output ended.
std::string Slurp(HANDLE file)
{
    std::string bytes;
    ::SetFilePointer(file, 0, nullptr, FILE_BEGIN);
    char buffer[4096];
    DWORD got = 0;
    while (::ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
        bytes.append(buffer, got);
    ::CloseHandle(file);
    return bytes;
}

// The reverse of Wide, with the same two passes and the same early answer for empty text.
std::string Utf8(const std::wstring& wide)
{
    if (wide.empty())
        return std::string();
    const int size = static_cast<int>(wide.size());
    std::string utf8(static_cast<std::size_t>(::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size,
                                                                    nullptr, 0, nullptr, nullptr)),
                     '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), static_cast<int>(utf8.size()),
                          nullptr, nullptr);
    return utf8;
}

// The program's name goes first, quoted like the rest, because the child reads the first word of
// its command line as argv[0].
std::wstring CommandLine(const std::string& program, const std::vector<std::string>& args)
{
    std::wstring line;
    AppendQuoted(line, Wide(program));
    for (const std::string& arg : args)
    {
        line += L' ';
        AppendQuoted(line, Wide(arg));
    }
    return line;
}

// The child's exit status once it ends, or -1 when it is ended at timeout.
int Finish(PROCESS_INFORMATION& child, const std::function<void()>& whileRunning = {})
{
    // The minute is counted from this call and includes the time spent in whileRunning, which runs
    // on this thread about every 50 ms while the child lives.
    const ULONGLONG deadline = ::GetTickCount64() + 60000;
    while (::WaitForSingleObject(child.hProcess, 50) == WAIT_TIMEOUT)
    {
        if (::GetTickCount64() > deadline)
        {
            ::TerminateProcess(child.hProcess, 1);
            ::WaitForSingleObject(child.hProcess, INFINITE);
            ::CloseHandle(child.hThread);
            ::CloseHandle(child.hProcess);
            return -1;
        }
        if (whileRunning)
            whileRunning();
    }
    DWORD code = 0;
    ::GetExitCodeProcess(child.hProcess, &code);
    ::CloseHandle(child.hThread);
    ::CloseHandle(child.hProcess);
    return static_cast<int>(code);
}

// Starts program with args and the given standard handles.
bool Start(const std::string& program, const std::vector<std::string>& args, HANDLE input,
           HANDLE out, HANDLE err, PROCESS_INFORMATION& child)
{
    const std::wstring path = Wide(program);
    // Not const: CreateProcessW may write into the command line it is given.
    std::wstring line = CommandLine(program, args);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = out;
    startup.hStdError = err;
    // Inheritance is on, so the three handles must be inheritable ones. The path is given apart
    // from the command line, so the program is not searched for by its first word.
    return ::CreateProcessW(path.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                            &startup, &child);
}

// The files are read after Finish, when the child has written all it will. A program that does not
// start leaves the exit status at -1 and both texts empty. The input handle stays the caller's to
// close.
ProgramResult Run(const std::string& program, const std::vector<std::string>& args, HANDLE input)
{
    ProgramResult result;
    const HANDLE out = OutputFile();
    const HANDLE err = OutputFile();
    if (out == INVALID_HANDLE_VALUE || err == INVALID_HANDLE_VALUE || input == INVALID_HANDLE_VALUE)
        return result;
    PROCESS_INFORMATION child{};
    if (Start(program, args, input, out, err, child))
        result.exitCode = Finish(child);
    result.out = Slurp(out);
    result.err = Slurp(err);
    return result;
}

// Gives INVALID_HANDLE_VALUE when the file cannot be opened, which Run checks before it starts
// anything.
HANDLE OpenInput(const std::string& path)
{
    SECURITY_ATTRIBUTES inherit = Inheritable();
    return ::CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                         &inherit, OPEN_EXISTING, 0, nullptr);
}

} // namespace

ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::function<void()>& prepare,
                         const std::function<void()>& whenStopped)
{
    // There is no child to run it in before the program starts, nor a way to
    // stop one and go on.
    if (prepare || whenStopped)
        return ProgramResult();
    const HANDLE input = OpenInput("NUL");
    ProgramResult result = Run(program, args, input);
    ::CloseHandle(input);
    return result;
}

ProgramResult RunProgramWithInput(const std::string& program, const std::vector<std::string>& args,
                                  const std::string& input)
{
    const HANDLE file = OpenInput(input);
    ProgramResult result = Run(program, args, file);
    if (file != INVALID_HANDLE_VALUE)
        ::CloseHandle(file);
    return result;
}

// Gives the child a pipe as standard output, reads the given number of lines from it and then
// closes the reading end, so that later writes by the child fail. Standard error still goes to a
// file. As in RunProgram, a prepare function means that nothing is run.
ProgramResult RunProgramIntoQuittingReader(const std::string& program,
                                           const std::vector<std::string>& args, int lines,
                                           const std::function<void()>& prepare)
{
    ProgramResult result;
    if (prepare)
        return result;
    SECURITY_ATTRIBUTES inherit = Inheritable();
    HANDLE reader = INVALID_HANDLE_VALUE;
    HANDLE writer = INVALID_HANDLE_VALUE;
    const HANDLE input = OpenInput("NUL");
    const HANDLE err = OutputFile();
    if (!::CreatePipe(&reader, &writer, &inherit, 0) || input == INVALID_HANDLE_VALUE ||
        err == INVALID_HANDLE_VALUE)
        return result;
    // Only the child's end is to be inherited.
    ::SetHandleInformation(reader, HANDLE_FLAG_INHERIT, 0);
    // With no lines wanted, the reader is gone before the child starts, so even its first write
    // finds nobody reading.
    if (lines == 0)
        ::CloseHandle(reader);
    PROCESS_INFORMATION child{};
    // This process's writer is closed once the child has its own. Left open, it would keep the
    // read below waiting after a child that ended with too few lines.
    const bool started = Start(program, args, input, writer, err, child);
    ::CloseHandle(writer);
    ::CloseHandle(input);
    char byte = 0;
    DWORD got = 0;
    // One byte at a time, so that nothing past the last wanted newline is taken from the pipe.
    for (int line = 0;
         started && line < lines && ::ReadFile(reader, &byte, 1, &got, nullptr) && got == 1;)
    {
        result.out += byte;
        line += byte == '\n';
    }
    if (lines > 0)
        ::CloseHandle(reader);
    // The wait comes after the reader is closed: a child blocked on a full pipe would otherwise
    // not end until the timeout.
    if (started)
        result.exitCode = Finish(child);
    result.err = Slurp(err);
    return result;
}

// Replaces this process's console with a new one, lets the child write there and reads the screen
// once it has ended. Standard output and standard error thus arrive together in out.
ProgramResult RunProgramInConsole(const std::string& program, const std::vector<std::string>& args,
                                  bool windowProgram)
{
    ProgramResult result;
    ::FreeConsole();
    // Wine starts a console's host anew each time, which a busy machine can
    // keep from answering at once.
    bool made = false;
    // The pauses add up to at most five seconds: 50 attempts, 100 ms after each failure.
    for (int attempt = 0; attempt < 50 && !made; ++attempt)
    {
        made = ::AllocConsole();
        if (!made)
            ::Sleep(100);
    }
    if (!made)
    {
        result.err = "no console could be made";
        return result;
    }
    ::SetConsoleOutputCP(437);
    const HANDLE screen = ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                        0, nullptr);
    // Wide enough that no line of a test wraps.
    ::SetConsoleScreenBufferSize(screen, COORD{400, 100});
    std::wstring line = CommandLine(program, args);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (windowProgram)
    {
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = startup.hStdOutput = startup.hStdError = nullptr;
    }
    PROCESS_INFORMATION child{};
    if (::CreateProcessW(Wide(program).c_str(), line.data(), nullptr, nullptr, FALSE,
                         windowProgram ? DETACHED_PROCESS : 0, nullptr, nullptr, &startup, &child))
        result.exitCode = Finish(child);
    // The cursor's row marks the end of the output. The buffer holds 100 rows, so longer output
    // would scroll its first lines away.
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (::GetConsoleScreenBufferInfo(screen, &info))
        for (SHORT row = 0; row <= info.dwCursorPosition.Y; ++row)
        {
            std::wstring text(static_cast<std::size_t>(info.dwSize.X), L' ');
            DWORD got = 0;
            ::ReadConsoleOutputCharacterW(screen, text.data(), static_cast<DWORD>(text.size()),
                                          COORD{0, row}, &got);
            text.resize(std::min<std::size_t>(got, text.size()));
            // For a blank row find_last_not_of gives npos, and adding 1 wraps to 0, so the whole
            // row is erased.
            text.erase(text.find_last_not_of(L' ') + 1);
            result.out += Utf8(text);
            // The cursor's row gets no newline: after "a\n" the cursor stands on the empty row 1,
            // and out is again "a\n".
            if (row < info.dwCursorPosition.Y)
                result.out += '\n';
        }
    ::CloseHandle(screen);
    ::FreeConsole();
    return result;
}

namespace
{

// What the window callbacks share, passed to them by address through their LPARAM.
struct Boxes
{
    DWORD process;
    std::string shown;
    // WM_CLOSE is posted, not waited for, so a box may still be there on the next round;
    // remembering it keeps its text from being read twice.
    std::vector<HWND> closed;
};

std::wstring TextOf(HWND window)
{
    // One more than the length, for the null that GetWindowTextW writes; the resize then cuts the
    // text to the count it returns.
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        ::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

BOOL CALLBACK ReadStatic(HWND window, LPARAM boxes)
{
    wchar_t kind[32] = {};
    ::GetClassNameW(window, kind, 32);
    const std::wstring text = TextOf(window);
    if (std::wstring(kind) == L"Static" && !text.empty())
        reinterpret_cast<Boxes*>(boxes)->shown += Utf8(text) + "\n";
    return TRUE;
}

// Called for each top-level window of the desktop, so it first picks out the child's visible
// boxes. The title and texts are read before the close is posted, while the box still exists.
// Returning TRUE keeps the enumeration going.
BOOL CALLBACK ReadAndCloseBox(HWND window, LPARAM lparam)
{
    auto* boxes = reinterpret_cast<Boxes*>(lparam);
    DWORD process = 0;
    wchar_t kind[32] = {};
    ::GetWindowThreadProcessId(window, &process);
    ::GetClassNameW(window, kind, 32);
    if (process == boxes->process && ::IsWindowVisible(window) && std::wstring(kind) == L"#32770" &&
        std::find(boxes->closed.begin(), boxes->closed.end(), window) == boxes->closed.end())
    {
        boxes->closed.push_back(window);
        boxes->shown += Utf8(TextOf(window)) + "\n";
        ::EnumChildWindows(window, ReadStatic, lparam);
        ::PostMessageW(window, WM_CLOSE, 0, 0);
    }
    return TRUE;
}

} // namespace

int RunWindowProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::function<bool(unsigned long process)>& look)
{
    std::wstring line = CommandLine(program, args);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    if (!::CreateProcessW(Wide(program).c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                          nullptr, &startup, &child))
        return -1;
    const DWORD process = child.dwProcessId;
    // Set once look has returned true, so that look is not called again and the windows are asked
    // to close just once.
    bool closing = false;
    return Finish(child, [&] {
        if (closing || !look(process))
            return;
        closing = true;
        ::EnumWindows(
            [](HWND window, LPARAM owner) -> BOOL {
                DWORD of = 0;
                ::GetWindowThreadProcessId(window, &of);
                if (of == static_cast<DWORD>(owner))
                    ::PostMessageW(window, WM_CLOSE, 0, 0);
                return TRUE;
            },
            static_cast<LPARAM>(process));
    });
}

ProgramResult RunProgramWithoutConsole(const std::string& program,
                                       const std::vector<std::string>& args)
{
    ProgramResult result;
    ::FreeConsole();
    std::wstring line = CommandLine(program, args);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    // The flag is set while the three handles stay null, so the child starts without standard
    // streams.
    startup.dwFlags = STARTF_USESTDHANDLES;
    PROCESS_INFORMATION child{};
    if (!::CreateProcessW(Wide(program).c_str(), line.data(), nullptr, nullptr, FALSE,
                          DETACHED_PROCESS, nullptr, nullptr, &startup, &child))
        return result;
    Boxes boxes{child.dwProcessId, std::string(), {}};
    // Windows are enumerated anew on each round of the wait, so a box that appears after another
    // has been closed is also found.
    result.exitCode = Finish(
        child, [&boxes] { ::EnumWindows(ReadAndCloseBox, reinterpret_cast<LPARAM>(&boxes)); });
    result.out = boxes.shown;
    return result;
}
