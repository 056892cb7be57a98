// Running code in a child process whose address space is limited, and a
// script larger than such a limit lets anyone hold.
//
// AddressSanitizer reserves terabytes of address space up front, so under it
// no such limit can be set: tests using this skip themselves there.
#ifndef QUORRIN_TESTS_MEMORYLIMIT_H
#define QUORRIN_TESTS_MEMORYLIMIT_H

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define QUORRIN_TESTS_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUORRIN_TESTS_ASAN 1
#endif
#endif

inline constexpr off_t kBigScriptSize = off_t(1) << 30;
inline constexpr rlim_t kHeadroom = rlim_t(256) << 20;

// Tests given m_script, a file of kBigScriptSize NUL bytes in a folder of
// their own. It takes no disk: it has no blocks.
class TooLargeScript : public testing::Test
{
protected:
    void SetUp() override
    {
#ifdef QUORRIN_TESTS_ASAN
        GTEST_SKIP() << "an address-space limit cannot work under AddressSanitizer";
#endif
        const int fd = ::open(m_script.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0) << std::strerror(errno);
        const bool sized = ::ftruncate(fd, kBigScriptSize) == 0;
        ASSERT_EQ(::close(fd), 0);
        ASSERT_TRUE(sized);
    }

    TempDir m_dir;
    const std::string m_script = m_dir / "huge.ipt";
};

// The address space this process has mapped now.
inline rlim_t MappedNow()
{
    rlim_t pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    return pages * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE));
}

// For a child: all of text to fd, or false.
inline bool WriteAll(int fd, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size())
    {
        const ssize_t put = ::write(fd, text.data() + done, text.size() - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        done += static_cast<std::size_t>(put);
    }
    return true;
}

struct ChildOutcome
{
    int status = -1;    // as waitpid reports it
    std::string output; // what the child wrote to its pipe
    std::string errors; // what it wrote to its standard error
    bool timedOut = false;
};

// For a child: lifts its address-space limit again, so that what it does to
// report on its work cannot fail for want of room.
inline void LiftMemoryLimit()
{
    rlimit rl{};
    if (::getrlimit(RLIMIT_AS, &rl) == 0)
    {
        rl.rlim_cur = rl.rlim_max;
        static_cast<void>(::setrlimit(RLIMIT_AS, &rl));
    }
}

// Forks; the child limits its address space to limit bytes, runs child with
// the write end of a pipe, and ends with _exit of what child returns (124 for
// an exception), so it runs nothing of the parent's at exit. Its standard
// error is collected too. A child still running after 60 s is killed.
inline ChildOutcome RunLimitedChild(rlim_t limit, const std::function<int(int out)>& child)
{
    ChildOutcome outcome;
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
    {
        ADD_FAILURE() << "pipe: " << std::strerror(errno);
        return outcome;
    }
    std::FILE* errors = std::tmpfile();
    if (!errors)
    {
        ADD_FAILURE() << "tmpfile: " << std::strerror(errno);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        return outcome;
    }
    // Or the child would write out the parent's buffered output once more.
    static_cast<void>(std::fflush(nullptr));
    const pid_t pid = ::fork();
    if (pid < 0)
    {
        ADD_FAILURE() << "fork: " << std::strerror(errno);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        static_cast<void>(std::fclose(errors));
        return outcome;
    }
    if (pid == 0)
    {
        ::close(pipeFds[0]);
        if (::dup2(::fileno(errors), STDERR_FILENO) < 0)
            ::_exit(126);
        // The hard limit stays, so that LiftMemoryLimit can raise it again.
        rlimit rl{};
        if (::getrlimit(RLIMIT_AS, &rl) != 0)
            ::_exit(126);
        rl.rlim_cur = limit;
        if (::setrlimit(RLIMIT_AS, &rl) != 0)
            ::_exit(126);
        // An exception must not carry the child back into the test program.
        int code = 124;
        try
        {
            code = child(pipeFds[1]);
        }
        catch (...)
        {
        }
        ::_exit(code);
    }
    ::close(pipeFds[1]);
    pollfd readable{pipeFds[0], POLLIN, 0};
    char buffer[4096];
    for (;;)
    {
        const int ready = ::poll(&readable, 1, 60000);
        if (ready == 0)
        {
            outcome.timedOut = true;
            ::kill(pid, SIGKILL);
            break;
        }
        if (ready < 0 && errno == EINTR)
            continue;
        const ssize_t got = ready < 0 ? -1 : ::read(pipeFds[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        outcome.output.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(pipeFds[0]);
    while (::waitpid(pid, &outcome.status, 0) < 0 && errno == EINTR)
    {
    }
    std::rewind(errors);
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, errors)) > 0;)
        outcome.errors.append(buffer, n);
    static_cast<void>(std::fclose(errors));
    return outcome;
}

// The least limit in [low, high] under which succeeds(limit) holds, found
// by bisection to within step bytes on the grounds that more room never
// hurts; high when it holds nowhere below.
inline rlim_t LeastLimit(rlim_t low, rlim_t high, rlim_t step,
                         const std::function<bool(rlim_t limit)>& succeeds)
{
    while (high - low > step)
    {
        const rlim_t middle = low + (high - low) / 2;
        if (succeeds(middle))
            high = middle;
        else
            low = middle;
    }
    return high;
}

// A memory sweep's limits: count of them spread evenly between low (what
// start-up needs) and high (what success needs), the first just above low
// and the last just below high.
inline std::vector<rlim_t> SweepLimits(rlim_t low, rlim_t high, int count)
{
    std::vector<rlim_t> limits;
    for (int i = 1; i <= count && high > low; ++i)
        limits.push_back(low +
                         (high - low) * static_cast<rlim_t>(i) / static_cast<rlim_t>(count + 1));
    return limits;
}

#endif
