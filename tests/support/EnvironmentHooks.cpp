/*
 * Answers the core's named test points from environment variables, which are read afresh at each
 * call. A static initializer registers FromEnvironment as the observer. The pausing points stop
 * the process inside the call and answer false once it goes on; the other points act through the
 * value returned.
 */
#include "EnvironmentHooks.h"

#include "TestHooks.h"

#include <cstdlib>
#include <string_view>

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#endif

namespace
{

void Pause()
{
#ifdef _WIN32
    ::Sleep(INFINITE);
#else
    static_cast<void>(std::raise(SIGSTOP));
#endif
}

bool Asked(const char* variable)
{
    return std::getenv(variable) != nullptr;
}

bool FromEnvironment(std::string_view point)
{
    namespace hooks = quorrin::testhooks;
    if (point == hooks::kSaveNamed)
        return Asked("QUORRIN_TEST_SAVE_NAMED");
    if (point == hooks::kSaveWriting || point == hooks::kSaveRewriting)
    {
        // "in-place" asks for the rewrite of a file in place, any other
        // value for a new file.
        const char* pause = std::getenv("QUORRIN_TEST_SAVE_PAUSE");
        // The two comparisons must agree: "in-place" pauses at kSaveRewriting (true == true) and
        // runs on at kSaveWriting (true == false), while "1" does the reverse.
        if (pause && (std::string_view(pause) == "in-place") == (point == hooks::kSaveRewriting))
            Pause();
        return false;
    }
    if (point == hooks::kListHandedOn)
    {
        if (Asked("QUORRIN_TEST_LIST_PAUSE"))
            Pause();
        return false;
    }
    if (point == hooks::kWholeCheckFails)
    {
        // The checks are counted from 1 over the whole process.
        static long checks = 0;
        const char* failing = std::getenv("QUORRIN_TEST_CHECK_FAILS");
        // Checks are counted only while the variable is set. With "3" the third returns true and
        // the fourth compares 4 == 3.
        return failing && ++checks == std::strtol(failing, nullptr, 10);
    }
    const char* stage = std::getenv("QUORRIN_TEST_READ_PAUSE");
    if (stage && ((point == hooks::kReadSized && std::string_view(stage) == "sized") ||
                  (point == hooks::kReadLoaded && std::string_view(stage) == "loaded")))
        Pause();
    return false;
}

[[maybe_unused]] const bool g_watching = [] {
    WatchEnvironmentHooks();
    return true;
}();

} // namespace

void WatchEnvironmentHooks()
{
    quorrin::testhooks::SetObserver(FromEnvironment);
}
