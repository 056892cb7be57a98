// What the programs write for a person, on standard output and standard
// error: UTF-8 text that shows as it is on a Windows console whatever its
// code page, and goes as the bytes given to a file or a pipe.
#ifndef QUORRIN_CORE_TEXTOUTPUT_H
#define QUORRIN_CORE_TEXTOUTPUT_H

#include <cstdio>
#include <string_view>

namespace quorrin
{

// Writes utf8 to stream (stdout or stderr). False, with errno set, when not
// all of it could be written. Allocates nothing, so it can report memory
// running out.
bool WriteText(std::FILE* stream, std::string_view utf8);

// For the window, which has no console of its own on Windows: when standard
// output leads nowhere, its text goes to the console of the program that
// started it, if that has one. False when nothing written would be seen.
bool ReachStartingConsole();

} // namespace quorrin

#endif
