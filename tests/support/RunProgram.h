// Runs one of the project's programs in a child process and collects its
// exit status and output, for tests of the command-line tool.
#ifndef QUORRIN_TESTS_SUPPORT_RUNPROGRAM_H
#define QUORRIN_TESTS_SUPPORT_RUNPROGRAM_H

#include <functional>
#include <string>
#include <vector>

struct ProgramResult
{
    int exitCode = -1; // -1 when the child did not exit normally
    int signal = 0;    // the signal that ended it, if one did
    std::string out;
    std::string err;
};

// The command-line tool, as built next to the tests.
const std::string& CommandsProgram();

// Its test build, which also answers the environment's orders to stop at a
// moment of a load or a save (EnvironmentHooks.h).
const std::string& CommandsTestBuild();

// Runs program with args; prepare, when given, runs in the child before exec
// (to set limits, say). Each time the child stops (at a pause point for
// tests), whenStopped runs, and the child is then continued. Both are POSIX
// only: on Windows the result is then that of a program that did not run.
// Standard input is the test's own on POSIX, empty on Windows.
ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::function<void()>& prepare = {},
                         const std::function<void()>& whenStopped = {});

// The same with standard input read from the file at input.
ProgramResult RunProgramWithInput(const std::string& program, const std::vector<std::string>& args,
                                  const std::string& input);

#ifndef _WIN32
// POSIX, in the child (prepare): standard input becomes a terminal of its
// own, a pseudo-terminal that nobody types at, held open for the program.
void UseTerminalAsStandardInput();
#endif

#ifdef _WIN32
// Windows: runs program as typed at a command prompt, in a console made for
// it (this process's own, in code page 437, which holds few of Unicode's
// characters); a window program (windowProgram) gets no console of its own
// there, as Windows starts one. out is the console's text in UTF-8, each
// line without its trailing blanks. A child still running after a minute is
// ended (exit status -1).
ProgramResult RunProgramInConsole(const std::string& program, const std::vector<std::string>& args,
                                  bool windowProgram);

// Runs a window program and calls look with its process id every 50 ms
// until look returns true; then closes the program's windows. The exit
// status (-1 when it had to be ended after a minute).
int RunWindowProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::function<bool(unsigned long process)>& look);

// Runs a window program as Explorer starts it, with no console (this process
// gives up its own) and no standard streams. Each message box it shows is
// read and closed: out is their titles and texts, a line each.
ProgramResult RunProgramWithoutConsole(const std::string& program,
                                       const std::vector<std::string>& args);
#endif

#endif
