// How quorrin-commands reports a failure on standard error: its name, the
// file concerned and the reason, the form compilers and grep use. Reporting
// allocates nothing, so that it works when memory has run out.
#ifndef QUORRIN_CLI_REPORT_H
#define QUORRIN_CLI_REPORT_H

#include "Options.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

inline void ReportFailure(std::string_view file, std::string_view reason)
{
    std::fprintf(stderr, "%s: %.*s: %.*s\n", kProgram, static_cast<int>(file.size()), file.data(),
                 static_cast<int>(reason.size()), reason.data());
}

// A failure that concerns no one file.
inline void ReportFailure(std::string_view reason)
{
    std::fprintf(stderr, "%s: %.*s\n", kProgram, static_cast<int>(reason.size()), reason.data());
}

// Standard output could not take what was written to it; errno tells why.
inline void ReportWriteError()
{
    std::fprintf(stderr, "%s: write error: %s\n", kProgram, std::strerror(errno));
}

#endif
