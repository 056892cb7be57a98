// POSIX: catching the stop signals and bus errors for what is decided above
// (SaveInterruption, WatchedMapping), and handing each on as it would have
// gone otherwise.
#include "Platform.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <pthread.h>
#include <utility>

namespace quorrin::platform
{

namespace
{

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kStopSignalCount = sizeof kStopSignals / sizeof kStopSignals[0];

static_assert(std::atomic<void (*)()>::is_always_lock_free, "read in a signal handler");
std::atomic<void (*)()> g_stopReaction{nullptr};
struct sigaction g_previousActions[kStopSignalCount];
bool g_handled[kStopSignalCount];

extern "C" void OnStopSignal(int signal)
{
    const int saved = errno;
    if (void (*const react)() = g_stopReaction.load())
        react();
    errno = saved;
    // Blocked while this handler runs: delivered, with its default action,
    // as soon as it returns.
    static_cast<void>(std::signal(signal, SIG_DFL));
    static_cast<void>(std::raise(signal));
}

static_assert(sizeof(sigset_t) <= 128, "StopSignalsHeld keeps the mask in place");

sigset_t StopSet()
{
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : kStopSignals)
        sigaddset(&set, signal);
    return set;
}

std::atomic<bool (*)(std::uintptr_t)> g_busReaction{nullptr};
struct sigaction g_previousBusAction;

void OnBusError(int signal, siginfo_t* info, void* context)
{
    bool (*const react)(std::uintptr_t) = g_busReaction.load();
    if (react && react(reinterpret_cast<std::uintptr_t>(info->si_addr)))
        return;
    // What the signal would have done without us.
    if ((g_previousBusAction.sa_flags & SA_SIGINFO) != 0 && g_previousBusAction.sa_sigaction)
    {
        g_previousBusAction.sa_sigaction(signal, info, context);
        return;
    }
    if ((g_previousBusAction.sa_flags & SA_SIGINFO) == 0 &&
        g_previousBusAction.sa_handler != SIG_DFL && g_previousBusAction.sa_handler != SIG_IGN)
    {
        g_previousBusAction.sa_handler(signal);
        return;
    }
    // The access repeats on return and the default action ends the process.
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    ::sigaction(SIGBUS, &fallback, nullptr);
}

} // namespace

StopSignalsHeld::StopSignalsHeld()
{
    const sigset_t held = StopSet();
    ::pthread_sigmask(SIG_BLOCK, &held, reinterpret_cast<sigset_t*>(m_previous));
}

StopSignalsHeld::~StopSignalsHeld()
{
    ::pthread_sigmask(SIG_SETMASK, reinterpret_cast<const sigset_t*>(m_previous), nullptr);
}

void CatchStopSignals(void (*react)())
{
    g_stopReaction.store(react);
    struct sigaction action = {};
    action.sa_handler = OnStopSignal;
    action.sa_mask = StopSet();
    for (int i = 0; i < kStopSignalCount; ++i)
    {
        struct sigaction current = {};
        g_handled[i] = ::sigaction(kStopSignals[i], nullptr, &current) == 0 &&
                       !(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_DFL &&
                       ::sigaction(kStopSignals[i], &action, &g_previousActions[i]) == 0;
    }
}

void ReleaseStopSignals()
{
    for (int i = 0; i < kStopSignalCount; ++i)
        if (std::exchange(g_handled[i], false))
            ::sigaction(kStopSignals[i], &g_previousActions[i], nullptr);
}

bool CatchBusErrors(bool (*react)(std::uintptr_t address))
{
    static const bool caught = [react] {
        g_busReaction.store(react);
        struct sigaction action = {};
        action.sa_sigaction = OnBusError;
        action.sa_flags = SA_SIGINFO;
        sigemptyset(&action.sa_mask);
        return ::sigaction(SIGBUS, &action, &g_previousBusAction) == 0;
    }();
    return caught;
}

} // namespace quorrin::platform
