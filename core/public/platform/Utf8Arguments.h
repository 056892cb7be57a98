// The program's arguments as the system gives them, as UTF-8: on Windows from
// its UTF-16 command line (argv holds them in the ANSI code page, which
// cannot name every file); elsewhere argv's own bytes, as paths are there.
// One implementation file per platform (PosixUtf8Arguments.cpp,
// WindowsUtf8Arguments.cpp).
#ifndef QUORRIN_CORE_PLATFORM_UTF8ARGUMENTS_H
#define QUORRIN_CORE_PLATFORM_UTF8ARGUMENTS_H

#include <string>
#include <vector>

namespace quorrin::platform
{

// argv[0] first. Where the system's own command line cannot be had, argv.
std::vector<std::string> Utf8Arguments(int argc, char** argv);

// The command line as typed, quotes and all, as UTF-8: on Windows the
// process's own, which tells which arguments were quoted (Wildcards.h);
// empty elsewhere, where the shell has expanded and unquoted them already.
std::string CommandLineAsTyped();

} // namespace quorrin::platform

#endif
