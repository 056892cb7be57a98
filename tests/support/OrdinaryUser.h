// Running part of a test as an ordinary user. CI runs the tests as root,
// whom permissions do not bind; a test of what a permission refuses drops
// to the user "nobody" in a child process first.
#ifndef QUORRIN_TESTS_ORDINARYUSER_H
#define QUORRIN_TESTS_ORDINARYUSER_H

#include <grp.h>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

inline constexpr uid_t kOrdinaryUser = 65534;
inline constexpr gid_t kOrdinaryGroup = 65534;

// For a child of a root process: becomes that user, with no other groups.
inline bool BecomeOrdinaryUser()
{
    return ::setgroups(0, nullptr) == 0 &&
           ::setresgid(kOrdinaryGroup, kOrdinaryGroup, kOrdinaryGroup) == 0 &&
           ::setresuid(kOrdinaryUser, kOrdinaryUser, kOrdinaryUser) == 0;
}

// Whether the ordinary user can run each of programs and reach (search) each
// of folders. A build cloned into a private folder (mode 0700, as mktemp -d
// and many home folders make) cannot be run by that user at all; tests that
// drop to it skip there instead of failing on what they do not test.
inline bool OrdinaryUserReaches(const std::vector<std::string>& programs,
                                const std::vector<std::string>& folders)
{
    const pid_t pid = ::fork();
    if (pid == 0)
    {
        if (!BecomeOrdinaryUser())
            ::_exit(1);
        for (const std::string& program : programs)
            if (::access(program.c_str(), X_OK) != 0)
                ::_exit(1);
        for (const std::string& folder : folders)
            if (::access(folder.c_str(), X_OK) != 0)
                ::_exit(1);
        ::_exit(0);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid)
        return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

#endif
