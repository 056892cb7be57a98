// The program's arguments as paths are given to the core: as UTF-8 on
// Windows, argv's own bytes elsewhere (see platform/Utf8Arguments.h). On
// Windows * and ? in unquoted arguments are expanded (Wildcards.h), as no
// shell does it there.
#ifndef QUORRIN_CLI_ARGUMENTS_H
#define QUORRIN_CLI_ARGUMENTS_H

#include <string>
#include <vector>

// argv[0] first.
std::vector<std::string> ProgramArguments(int argc, char** argv);

#endif
