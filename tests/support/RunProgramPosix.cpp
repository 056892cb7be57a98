// POSIX: the child is forked, prepared and exec'd; its output comes back
// through temporary files.
#include "RunProgram.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

// The child wrote through the same file offset, so the reading must first go back to the start.
// Also closes file, so each file can be passed here once.
std::string Slurp(std::FILE* file)
{
    std::string bytes;
    std::rewind(file);
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
        bytes.append(buffer, n);
    static_cast<void>(std::fclose(file));
    return bytes;
}

} // namespace

ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::function<void()>& prepare,
                         const std::function<void()>& whenStopped)
{
    // Temporary files rather than pipes: no deadlock whatever the child writes.
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    ProgramResult result;
    if (!out || !err)
        return result;
    // Empties the parent's buffers, so that the child does not start with a copy of pending
    // output.
    static_cast<void>(std::fflush(nullptr));
    const pid_t child = ::fork();
    if (child == 0)
    {
        ::dup2(::fileno(out), STDOUT_FILENO);
        ::dup2(::fileno(err), STDERR_FILENO);
        // After the redirection, so what prepare writes to descriptors 1 and 2 is collected too;
        // before exec, which keeps limits and ignored signals.
        if (prepare)
            prepare();
        std::vector<char*> argv;
#ifdef QUORRIN_PROGRAM_EMULATOR
        // A cross-built program of ours runs under the emulator that runs
        // the tests; the machine's own (grep, python3) as they are.
        static char emulator[] = QUORRIN_PROGRAM_EMULATOR;
        // Searching back from position 0 makes this a prefix test. strtok cuts emulator in place,
        // so it must be writable: "a|-b" puts a and -b before the program.
        if (program.rfind(QUORRIN_BUILT_PROGRAMS, 0) == 0)
            for (char* word = std::strtok(emulator, "|"); word; word = std::strtok(nullptr, "|"))
                argv.push_back(word);
#endif
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    bool ended = false;
    // Without whenStopped, waitpid reports only the child's end. A failed fork skips the loop and
    // leaves exitCode at -1 and signal at 0.
    while (!ended && child > 0 && ::waitpid(child, &status, whenStopped ? WUNTRACED : 0) == child)
    {
        ended = !WIFSTOPPED(status);
        if (ended)
            break;
        whenStopped();
        ::kill(child, SIGCONT);
    }
    if (ended)
    {
        // An exit with 3 gives exitCode 3 and signal 0; an end by SIGKILL gives exitCode -1 and
        // signal 9.
        if (WIFEXITED(status))
            result.exitCode = WEXITSTATUS(status);
        else if (WIFSIGNALED(status))
            result.signal = WTERMSIG(status);
    }
    result.out = Slurp(out);
    result.err = Slurp(err);
    return result;
}

void UseTerminalAsStandardInput()
{
    // The controlling side stays open in the program: closed, it would hang
    // the terminal up, which then answers as none.
    const int controlling = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (controlling < 0 || ::grantpt(controlling) != 0 || ::unlockpt(controlling) != 0)
        ::_exit(126);
    const char* const name = ::ptsname(controlling);
    const int terminal = name ? ::open(name, O_RDWR | O_NOCTTY) : -1;
    if (terminal < 0 || ::dup2(terminal, STDIN_FILENO) < 0)
        ::_exit(126);
    ::close(terminal);
}

ProgramResult RunProgramWithInput(const std::string& program, const std::vector<std::string>& args,
                                  const std::string& input)
{
    // Opened in the child, so the parent's own standard input stays as it is. A file that cannot
    // be opened gives 127, as a failed exec does.
    return RunProgram(program, args, [&input] {
        const int fd = ::open(input.c_str(), O_RDONLY);
        if (fd < 0 || ::dup2(fd, STDIN_FILENO) < 0)
            ::_exit(127);
        ::close(fd);
    });
}
