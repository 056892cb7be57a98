// How quorrin-commands reports a failure on standard error: its name, the
// file concerned and the reason, the form compilers and grep use.
#ifndef QUORRIN_CLI_REPORT_H
#define QUORRIN_CLI_REPORT_H

#include "Options.h"

#include "platform/Console.h"

#include <cstdio>
#include <string>

inline void ReportFailure(const std::string& file, const std::string& reason)
{
    static_cast<void>(quorrin::platform::WriteText(
        stderr, std::string(kProgram) + ": " + file + ": " + reason + "\n"));
}

#endif
