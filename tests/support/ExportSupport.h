// What the export tests share: running quorrin-commands or a save in a child
// process, optionally under a file-size limit or as another user, and listing
// a folder to show that a save left nothing behind.
#ifndef QUORRIN_TESTS_EXPORTSUPPORT_H
#define QUORRIN_TESTS_EXPORTSUPPORT_H

#include "OrdinaryUser.h"
#include "RunProgram.h"
#include "SafeFileWriter.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// For a child process only: writes past limit bytes then fail with EFBIG
// instead of the signal that would end the process.
inline void LimitFileSizeInChild(rlim_t limit)
{
    if (limit == RLIM_INFINITY)
        return;
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit size{limit, limit};
    ::setrlimit(RLIMIT_FSIZE, &size);
}

inline std::string ReadFromStart(int fd)
{
    std::string bytes;
    char buffer[4096];
    ::lseek(fd, 0, SEEK_SET);
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) != 0;)
    {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return bytes;
}

// Waits for the child; its exit code, or -1 when it did not exit normally.
inline int WaitForChild(pid_t pid)
{
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR)
    {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Saves bytes to path in a forked child, once prepare (limits, another user)
// has run there and returned true; false when it did not or the child failed.
inline bool SaveInChild(const std::string& path, const std::string& bytes,
                        const std::function<bool()>& prepare, quorrin::SaveResult& result)
{
    int channel[2];
    if (::pipe(channel) != 0)
        return false;
    const pid_t pid = ::fork();
    if (pid == 0)
    {
        ::close(channel[0]);
        if (!prepare())
            ::_exit(1);
        const quorrin::SaveResult saved = quorrin::SaveFile(path.c_str(), {bytes});
        ::_exit(::write(channel[1], &saved, sizeof saved) == sizeof saved ? 0 : 1);
    }
    ::close(channel[1]);
    const bool received = pid > 0 && ::read(channel[0], &result, sizeof result) == sizeof result;
    ::close(channel[0]);
    return pid > 0 && WaitForChild(pid) == 0 && received;
}

// For a child about to save: stops it at the save's pause point, in the
// middle of writing the new file, gives that file a name first when named,
// and puts back the default of the stop signals that whoever started the
// tests left ignored (a shell does so for jobs it starts in the background).
inline void PrepareStoppableSave(bool named)
{
    ::setenv("QUORRIN_TEST_SAVE_PAUSE", "1", 1);
    if (named)
        ::setenv("QUORRIN_TEST_SAVE_NAMED", "1", 1);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
    {
        struct sigaction action = {};
        if (::sigaction(signal, nullptr, &action) == 0 && action.sa_handler == SIG_IGN)
            std::signal(signal, SIG_DFL);
    }
}

// Waits until the child has stopped at the pause point; false when it ended
// instead.
inline bool WaitUntilStopped(pid_t pid)
{
    int status = 0;
    return pid > 0 && ::waitpid(pid, &status, WUNTRACED) == pid && WIFSTOPPED(status);
}

// Sends the stopped child signal (none when 0), lets it go on and returns
// how it ended, as waitpid reports it.
inline int SignalAndReap(pid_t pid, int signal)
{
    if (signal)
        ::kill(pid, signal);
    ::kill(pid, SIGCONT);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR)
    {
    }
    return status;
}

inline ProgramResult RunCommands(const std::vector<std::string>& args,
                                 rlim_t fileSizeLimit = RLIM_INFINITY)
{
    return RunProgram(CommandsProgram(), args,
                      [fileSizeLimit] { LimitFileSizeInChild(fileSizeLimit); });
}

// The names in a folder, sorted.
inline std::vector<std::string> FolderNames(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

#endif
