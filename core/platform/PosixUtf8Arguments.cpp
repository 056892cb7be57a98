// POSIX: argv holds the arguments as the system gave them.
#include "platform/Utf8Arguments.h"

namespace quorrin::platform
{

std::vector<std::string> Utf8Arguments(int argc, char** argv)
{
    return std::vector<std::string>(argv, argv + argc);
}

std::string CommandLineAsTyped()
{
    return std::string();
}

} // namespace quorrin::platform
