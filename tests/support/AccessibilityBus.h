// A private accessibility bus (AT-SPI's) for this process and the programs
// it starts: a D-Bus daemon with AT-SPI's own configuration, its registry
// started on demand. Made before the toolkit starts, which connects to the
// bus then; AT_SPI_BUS_ADDRESS names it, DBUS_SESSION_BUS_ADDRESS too, so
// that nothing looks for a desktop session's bus or the display's.
// POSIX only.
#ifndef QUORRIN_TESTS_SUPPORT_ACCESSIBILITYBUS_H
#define QUORRIN_TESTS_SUPPORT_ACCESSIBILITYBUS_H

#include <string>
#include <sys/types.h>

class AccessibilityBus
{
public:
    AccessibilityBus();
    ~AccessibilityBus();
    AccessibilityBus(const AccessibilityBus&) = delete;
    AccessibilityBus& operator=(const AccessibilityBus&) = delete;

    // The one this process made, if any.
    static const AccessibilityBus* Current();

    bool Running() const { return m_daemon > 0; }
    // Why it is not running.
    const std::string& Problem() const { return m_problem; }

private:
    std::string m_folder;
    pid_t m_daemon = -1;
    std::string m_problem;
};

#endif
