// The program's arguments as paths are given to the core: on Windows from
// the system's UTF-16 command line, as UTF-8 (argv holds them in the ANSI
// code page, which cannot name every file); elsewhere argv's own bytes.
#ifndef QUORRIN_CLI_ARGUMENTS_H
#define QUORRIN_CLI_ARGUMENTS_H

#include <string>
#include <vector>

// argv[0] first.
std::vector<std::string> ProgramArguments(int argc, char** argv);

#endif
