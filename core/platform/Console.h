// Text for a person on standard output and standard error. Both programs'
// texts are UTF-8. On a Windows console they go through the console's own
// UTF-16 call, so that every name shows as it is whatever the console's code
// page; to a file or a pipe, and on POSIX anywhere, they go as the bytes
// given, through the C stream (its buffer and, on Windows, its text mode).
// One implementation file per platform (PosixConsole.cpp, WindowsConsole.cpp).
#ifndef QUORRIN_CORE_PLATFORM_CONSOLE_H
#define QUORRIN_CORE_PLATFORM_CONSOLE_H

#include <cstdio>
#include <string_view>

namespace quorrin::platform
{

// Writes utf8 to stream (stdout or stderr). False, with errno set, when not
// all of it could be written. A character split between two calls is
// written whole with the second.
bool WriteConsoleText(std::FILE* stream, std::string_view utf8);

// For a program that has no console of its own (the window, on Windows):
// when standard output leads nowhere, connects standard output and standard
// error to the console of the program that started it, if that has one.
// False when nothing written would be seen; true on POSIX.
bool ReachStartingConsole();

} // namespace quorrin::platform

#endif
