/*
 * Hands text output and console access straight to the platform layer, returning its answers
 * unchanged.
 */
#include "TextOutput.h"

#include "platform/Console.h"

namespace quorrin
{

bool WriteText(std::FILE* stream, std::string_view utf8)
{
    return platform::WriteConsoleText(stream, utf8);
}

bool ReachStartingConsole()
{
    return platform::ReachStartingConsole();
}

} // namespace quorrin
