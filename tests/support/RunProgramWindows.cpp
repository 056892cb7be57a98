// Windows: the arguments go to the child as one UTF-16 command line, quoted
// so that it reads them back as given; its output comes back through
// temporary files, as on POSIX.
#include "RunProgram.h"

#include <windows.h>

namespace
{

std::wstring Wide(const std::string& utf8)
{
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
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos)
    {
        line += argument;
        return;
    }
    line += L'"';
    for (auto it = argument.begin();; ++it)
    {
        std::size_t backslashes = 0;
        for (; it != argument.end() && *it == L'\\'; ++it)
            ++backslashes;
        if (it == argument.end())
        {
            line.append(backslashes * 2, L'\\');
            break;
        }
        line.append(*it == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        line += *it;
    }
    line += L'"';
}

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
    if (!::GetTempPathW(MAX_PATH + 1, folder) || !::GetTempFileNameW(folder, L"qrn", 0, name))
        return INVALID_HANDLE_VALUE;
    SECURITY_ATTRIBUTES inherit = Inheritable();
    return ::CreateFileW(
        name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
}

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

ProgramResult Run(const std::string& program, const std::vector<std::string>& args, HANDLE input)
{
    ProgramResult result;
    const HANDLE out = OutputFile();
    const HANDLE err = OutputFile();
    if (out == INVALID_HANDLE_VALUE || err == INVALID_HANDLE_VALUE || input == INVALID_HANDLE_VALUE)
        return result;
    const std::wstring path = Wide(program);
    std::wstring line;
    AppendQuoted(line, path);
    for (const std::string& arg : args)
    {
        line += L' ';
        AppendQuoted(line, Wide(arg));
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION child{};
    if (::CreateProcessW(path.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                         &startup, &child))
    {
        ::WaitForSingleObject(child.hProcess, INFINITE);
        DWORD code = 0;
        if (::GetExitCodeProcess(child.hProcess, &code))
            result.exitCode = static_cast<int>(code);
        ::CloseHandle(child.hThread);
        ::CloseHandle(child.hProcess);
    }
    result.out = Slurp(out);
    result.err = Slurp(err);
    return result;
}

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
