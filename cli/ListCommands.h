// Runs what the command line asked for: reads each script in turn (a
// folder's *.ipt files with -r, standard input for "-"), scans it and hands
// its list to the sink, which writes it to standard output or keeps it for
// the output file, saved safely once all are in. Failures go to standard
// error, named with the file and the reason; a script that cannot be read
// does not stop the others. Memory running out stops all, nothing saved.
#ifndef QUORRIN_CLI_LISTCOMMANDS_H
#define QUORRIN_CLI_LISTCOMMANDS_H

#include "Options.h"

// The exit status, as grep's: 0 when some command was listed (or counted),
// 1 when none was, 2 on any failure (a script that cannot be read, the output
// that cannot be written or saved, an output file that is one of the
// scripts, memory running out).
int ListCommands(const Options& options);

#endif
