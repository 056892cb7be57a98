// POSIX: a terminal takes the bytes as they are.
#include "Console.h"

namespace quorrin::platform
{

bool WriteConsoleText(std::FILE* stream, std::string_view utf8)
{
    return std::fwrite(utf8.data(), 1, utf8.size(), stream) == utf8.size();
}

bool ReachStartingConsole()
{
    return true;
}

} // namespace quorrin::platform
