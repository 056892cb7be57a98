// Runs what the command line asked for: reads each script in turn (a
// folder's *.ipt files with -r, standard input for "-"), scans it and hands
// its list to the sink, which writes it to standard output or keeps it for
// the output file, saved safely once all are in. Failures go to standard
// error, named with the file and the reason; a script that cannot be read
// does not stop the others.
#ifndef QUORRIN_CLI_LISTCOMMANDS_H
#define QUORRIN_CLI_LISTCOMMANDS_H

#include "Options.h"

// The exit status: 0 on success, 1 when a script cannot be read, the output
// cannot be written or the output file is one of the scripts.
int ListCommands(const Options& options);

#endif
