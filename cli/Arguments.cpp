/*
 * On Windows, splits the process's own command line again and converts each argument, using the
 * argc and argv passed in only when the split fails; elsewhere copies argv as it is.
 */
#include "Arguments.h"

#ifdef _WIN32
#include <windows.h>

#include <shellapi.h>
#endif

#ifdef _WIN32

namespace
{

std::string ToUtf8(const wchar_t* wide)
{
    // The length -1 makes the count include the terminating NUL, so an empty argument gives 1 and
    // a failure 0; both return an empty string.
    const int length = ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 1)
        return std::string();
    std::string utf8(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, utf8.data(), length, nullptr, nullptr);
    utf8.pop_back(); // the terminating NUL
    return utf8;
}

} // namespace

std::vector<std::string> ProgramArguments(int argc, char** argv)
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

#else

std::vector<std::string> ProgramArguments(int argc, char** argv)
{
    return std::vector<std::string>(argv, argv + argc);
}

#endif
