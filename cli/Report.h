// How quorrin-commands reports a failure on standard error: its name, the
// file concerned and the reason, the form compilers and grep use.
#ifndef QUORRIN_CLI_REPORT_H
#define QUORRIN_CLI_REPORT_H

#include "Options.h"

#include <cstdio>
#include <string>

inline void ReportFailure(const std::string& file, const std::string& reason)
{
    std::fprintf(stderr, "%s: %s: %s\n", kProgram, file.c_str(), reason.c_str());
}

#endif
