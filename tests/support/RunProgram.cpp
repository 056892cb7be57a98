#include "RunProgram.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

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

const std::string& CommandsProgram()
{
    static const std::string program = QUORRIN_COMMANDS;
    return program;
}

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
    static_cast<void>(std::fflush(nullptr));
    const pid_t child = ::fork();
    if (child == 0)
    {
        ::dup2(::fileno(out), STDOUT_FILENO);
        ::dup2(::fileno(err), STDERR_FILENO);
        if (prepare)
            prepare();
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    int status = 0;
    bool ended = false;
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
        if (WIFEXITED(status))
            result.exitCode = WEXITSTATUS(status);
        else if (WIFSIGNALED(status))
            result.signal = WTERMSIG(status);
    }
    result.out = Slurp(out);
    result.err = Slurp(err);
    return result;
}
