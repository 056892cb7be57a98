// How quorrin-commands reports a failure on standard error: its name, the
// file concerned and the reason, the form compilers and grep use. Reporting
// allocates nothing, so that it works when memory has run out.
#ifndef QUORRIN_CLI_REPORT_H
#define QUORRIN_CLI_REPORT_H

#include "Options.h"

#include "TextOutput.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string_view>

// What a POSIX shell shows for a program that SIGPIPE ended: 128 + 13.
inline constexpr int kReaderQuitStatus = 141;

// Writes the pieces as one line on standard error (on a console, so that
// every name shows as it is).
inline void ReportLine(std::initializer_list<std::string_view> pieces)
{
    for (const std::string_view piece : pieces)
        static_cast<void>(quorrin::WriteText(stderr, piece));
    static_cast<void>(quorrin::WriteText(stderr, "\n"));
}

inline void ReportFailure(std::string_view file, std::string_view reason)
{
    ReportLine({kProgram, ": ", file, ": ", reason});
}

// A failure that concerns no one file.
inline void ReportFailure(std::string_view reason)
{
    ReportLine({kProgram, ": ", reason});
}

// Standard output could not take what was written to it; errno tells why.
// A reader that has quit (EPIPE) is no failure to report: on POSIX systems
// SIGPIPE ends the run before the write returns (unless it is ignored, and
// then it is reported as grep reports it); Windows has no such signal, so
// the run ends here in its place, quietly, with the status a POSIX shell
// shows for a program that SIGPIPE ended.
inline void ReportWriteError()
{
#ifdef _WIN32
    if (errno == EPIPE)
        std::_Exit(kReaderQuitStatus);
#endif
    const char* const reason = std::strerror(errno);
    ReportLine({kProgram, ": write error: ", reason});
}

#endif
