// Runs what the command line asked for: reads the script, scans it and
// writes its list to standard output or, saved safely, to the output file.
// Failures go to standard error, named with the file and the reason.
#ifndef QUORRIN_CLI_LISTCOMMANDS_H
#define QUORRIN_CLI_LISTCOMMANDS_H

#include "Options.h"

// The exit status: 0 on success, 1 when the script cannot be read or the
// output cannot be written.
int ListCommands(const Options& options);

#endif
