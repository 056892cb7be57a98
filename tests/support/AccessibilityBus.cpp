/*
 * Starts a dbus-daemon child on a socket in a fresh temporary folder and waits on a pipe until it
 * has printed its address. The environment is set before the fork, so the daemon and what it
 * starts inherit it. A step that fails leaves its reason in m_problem and no daemon to stop;
 * otherwise the destructor ends the child, reaps it and then removes the folder.
 */
#include "AccessibilityBus.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

const char kConfiguration[] = "/usr/share/defaults/at-spi2/accessibility.conf";

const AccessibilityBus* g_current = nullptr;

} // namespace

AccessibilityBus::AccessibilityBus()
{
    // Set ahead of the early returns, so Current() gives this object even when no daemon runs.
    g_current = this;
    if (!std::filesystem::exists(kConfiguration))
    {
        m_problem = std::string("no ") + kConfiguration + " (Debian's at-spi2-core)";
        return;
    }
    // mkdtemp overwrites the six X in this string, so folder holds the real name afterwards.
    std::string folder = (std::filesystem::temp_directory_path() / "quorrin-a11y-XXXXXX").string();
    int ready[2];
    if (!::mkdtemp(folder.data()) || ::pipe(ready) != 0)
    {
        m_problem = "cannot make the bus's folder";
        return;
    }
    m_folder = folder;
    const std::string address = "unix:path=" + folder + "/bus";
    const std::string printTo = "--print-address=" + std::to_string(ready[1]);
    // The registry the daemon starts finds the bus by these too.
    ::setenv("AT_SPI_BUS_ADDRESS", address.c_str(), 1);
    ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    ::unsetenv("NO_AT_BRIDGE");
    const pid_t child = ::fork();
    if (child == 0)
    {
        ::close(ready[0]);
        ::execlp("dbus-daemon", "dbus-daemon", "--nofork", "--nopidfile", "--config-file",
                 kConfiguration, ("--address=" + address).c_str(), printTo.c_str(),
                 static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(ready[1]);
    // The daemon prints its address once it listens.
    char printed = 0;
    // The parent's write end is closed by now, so a child that exits without printing gives end of
    // file and read returns 0 instead of blocking.
    const bool listening = child > 0 && ::read(ready[0], &printed, 1) == 1;
    ::close(ready[0]);
    if (!listening)
    {
        m_problem = "dbus-daemon did not start (Debian's dbus-daemon)";
        if (child > 0)
            ::waitpid(child, nullptr, 0);
        ::unsetenv("AT_SPI_BUS_ADDRESS");
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
        return;
    }
    m_daemon = child;
}

AccessibilityBus::~AccessibilityBus()
{
    if (m_daemon > 0)
    {
        ::kill(m_daemon, SIGTERM);
        ::waitpid(m_daemon, nullptr, 0);
    }
    if (!m_folder.empty())
    {
        // The error_code overload reports a failed removal without throwing out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    g_current = nullptr;
}

const AccessibilityBus* AccessibilityBus::Current()
{
    return g_current;
}
