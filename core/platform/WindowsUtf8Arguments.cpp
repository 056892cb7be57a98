// Windows: the arguments from the process's UTF-16 command line.
#include "platform/Utf8Arguments.h"

#include "WideText.h"

#include <windows.h>

#include <shellapi.h>

namespace quorrin::platform
{

// Splits the process's own command line; argc and argv serve only when that split fails, and their
// bytes then pass through unconverted.
std::vector<std::string> Utf8Arguments(int argc, char** argv)
{
    int count = 0;
    // The pointers and their strings share one block, so a single LocalFree releases them all.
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

std::string CommandLineAsTyped()
{
    // Not split: quotes and the program's name stay in.
    return ToUtf8(::GetCommandLineW());
}

} // namespace quorrin::platform
