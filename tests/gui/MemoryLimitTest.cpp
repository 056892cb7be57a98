// ParseScript given a script larger than the memory left to the process:
// its error line and 0, never a crash; and a sweep of limits from what the
// process has at its start to what a load's success needs, where every load
// either succeeds or makes that report. The loads run in forked copies of the
// running application, so the limits and the loads touch only those copies.
#include "MemoryLimit.h"
#include "DisplayText.h"
#include "GeneratedScripts.h"
#include "GuiTest.h"
#include "RunProgram.h"
#include "TestFiles.h"
#include "ToolkitProcess.h"

#include <gtest/gtest.h>

#include <wx/evtloop.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace
{

TEST_F(TooLargeScript, ParseScriptLogsItsErrorAndReturnsZero)
{
    const ChildOutcome outcome = RunLimitedChild(MappedNow() + kHeadroom, [this](int out) {
        // The copy shares this process's display connection: it must not
        // turn the event loop, as a load lets the window do while it reads.
        wxEventLoopBase::SetActive(nullptr);
        const size_t logged = LogText().length();
        const int result = App().ParseScript(m_script);
        const wxString added = LogText().Mid(logged);
        return WriteAll(out, std::to_string(result) + "\n" + added.utf8_string()) ? 0 : 125;
    });

    ASSERT_FALSE(outcome.timedOut);
    ASSERT_TRUE(WIFEXITED(outcome.status)) << "status " << outcome.status;
    ASSERT_EQ(WEXITSTATUS(outcome.status), 0) << outcome.output;
    EXPECT_EQ(outcome.output,
              "0\n"
              ">> Quorrin opened successfully; Parsing file for script commands...\n"
              "ERROR>> Script too large for memory;\n");
}

constexpr rlim_t kMiB = rlim_t{1} << 20;
constexpr char kOpened[] = ">> Quorrin opened successfully; Parsing file for script commands...\n";
constexpr char kTooLarge[] = "ERROR>> Script too large for memory;\n";

enum class LoadEnding
{
    Success,     // as without a limit
    CleanReport, // 0, the state kept, and the log ends saying the script is too large
    Other,
};

const char* Describe(LoadEnding ending)
{
    switch (ending)
    {
    case LoadEnding::Success:
        return "success";
    case LoadEnding::CleanReport:
        return "too large for memory";
    case LoadEnding::Other:
        break;
    }
    return "OTHER";
}

// A load of path in a copy of the application under limit: its result,
// whether the state is as it was, then what the load added to the log.
ChildOutcome LoadUnder(rlim_t limit, const std::string& path)
{
    const std::size_t logged = LogText().length();
    const wxString fileName = State().GetFileName();
    const std::string commandList = State().GetCommandList();
    const int commandCount = State().GetCommandCount();
    return RunLimitedChild(limit, [&](int out) {
        // The copy shares this process's display connection: it must not
        // turn the event loop, as a load lets the window do between steps.
        wxEventLoopBase::SetActive(nullptr);
        const int result = App().ParseScript(FileNameText(path));
        LiftMemoryLimit();
        const bool kept = State().GetFileName() == fileName &&
                          State().GetCommandList() == commandList &&
                          State().GetCommandCount() == commandCount;
        const wxString added = LogText().Mid(logged);
        return WriteAll(out, std::to_string(result) + (kept ? "\nkept\n" : "\nchanged\n") +
                                 added.utf8_string())
                   ? 0
                   : 125;
    });
}

bool StartsWith(const std::string& text, const std::string& start)
{
    return text.compare(0, start.size(), start) == 0;
}

// whole: what the load gives without a limit. A load that stops may have
// shown some whole lines of the list before its report.
LoadEnding EndingOf(const ChildOutcome& outcome, const std::string& whole)
{
    if (WIFEXITED(outcome.status) && WEXITSTATUS(outcome.status) == 0)
    {
        const std::string& out = outcome.output;
        if (out == whole)
            return LoadEnding::Success;
        const std::string start = std::string("0\nkept\n") + kOpened;
        const std::string end = kTooLarge;
        if (out.size() < start.size() + end.size() || !StartsWith(out, start) ||
            out.compare(out.size() - end.size(), end.size(), end) != 0)
            return LoadEnding::Other;
        const std::string shown = out.substr(start.size(), out.size() - start.size() - end.size());
        const std::string lines = whole.substr(whole.find(kOpened) + sizeof kOpened - 1);
        return (shown.empty() || shown.back() == '\n') && StartsWith(lines, shown)
                   ? LoadEnding::CleanReport
                   : LoadEnding::Other;
    }
    return LoadEnding::Other;
}

TEST(MemorySweep, EveryLimitGivesTheWholeLoadOrSaysTheScriptIsTooLarge)
{
#ifdef QUORRIN_TESTS_ASAN
    GTEST_SKIP() << "an address-space limit cannot work under AddressSanitizer";
#endif
    TempDir dir;
    const std::string path = dir.Write("dense.ipt", ChatHandlers(std::size_t{32} << 20));
    const ChildOutcome unlimited = LoadUnder(RLIM_INFINITY, path);
    ASSERT_TRUE(WIFEXITED(unlimited.status)) << unlimited.errors;
    const std::string whole = unlimited.output;
    ASSERT_EQ(whole.compare(0, 10, "1\nchanged\n"), 0) << whole.substr(0, 200);

    // The copy starts with what this process has mapped.
    const rlim_t startup = MappedNow();
    const rlim_t success = LeastLimit(startup, startup + 4096 * kMiB, kMiB / 2, [&](rlim_t limit) {
        return EndingOf(LoadUnder(limit, path), whole) == LoadEnding::Success;
    });
    std::printf("ParseScript of 32 MiB of chat handlers: start-up has %.1f MiB of address space, "
                "success needs %.1f MiB\n",
                static_cast<double>(startup) / kMiB, static_cast<double>(success) / kMiB);
    int reports = 0;
    for (const rlim_t limit : SweepLimits(startup, success, 12))
    {
        const ChildOutcome outcome = LoadUnder(limit, path);
        const LoadEnding ending = EndingOf(outcome, whole);
        reports += ending == LoadEnding::CleanReport;
        std::printf("  limit %7.1f MiB: %s\n", static_cast<double>(limit) / kMiB, Describe(ending));
        EXPECT_NE(ending, LoadEnding::Other)
            << "limit " << limit << ", status " << outcome.status << ", log "
            << outcome.output.substr(0, 300) << " ... "
            << outcome.output.substr(outcome.output.size() -
                                     std::min<std::size_t>(outcome.output.size(), 300))
            << ", errors " << outcome.errors.substr(0, 300);
    }
    EXPECT_GT(reports, 0) << "no limit of the sweep was too small: it tried nothing";
}

// The whole window under the limit, from the toolkit's start on, in a
// program of its own: what the toolkit does lazily (loading fonts, starting
// its threads, laying out new lines) comes out of the same address space as
// the load. From the least limit the window starts at, every load ends in
// the whole list or in the report, with the window still running.
enum class WindowEnding
{
    NotStarted,
    Success,
    CleanReport,
    Other,
};

struct WindowOutcome
{
    WindowEnding ending;
    ProgramResult result;
};

WindowOutcome WindowUnder(rlim_t limit, const std::string& script, const std::string& whole)
{
    const ProgramResult r = RunProgram(QUORRIN_WINDOW_UNDER_LIMIT, {script}, [limit] {
        const rlimit rl{limit, RLIM_INFINITY};
        ::setrlimit(RLIMIT_AS, &rl);
    });
    if (r.err.find("window started\n") == std::string::npos)
        return {WindowEnding::NotStarted, r};
    if (r.exitCode != 0)
        return {WindowEnding::Other, r};
    if (r.out == whole)
        return {WindowEnding::Success, r};
    const std::string start = whole.substr(0, whole.find(kOpened) + sizeof kOpened - 1);
    const std::string end = kTooLarge;
    if (r.out.size() < start.size() + end.size() || !StartsWith(r.out, start) ||
        r.out.compare(r.out.size() - end.size(), end.size(), end) != 0)
        return {WindowEnding::Other, r};
    const std::string shown = r.out.substr(start.size(), r.out.size() - start.size() - end.size());
    const bool wholeLines = (shown.empty() || shown.back() == '\n') &&
                            StartsWith(whole.substr(start.size()), shown);
    return {wholeLines ? WindowEnding::CleanReport : WindowEnding::Other, r};
}

TEST(MemorySweep, FromTheLimitTheWindowStartsAtEveryLoadEndsWholeOrSaysTheScriptIsTooLarge)
{
#ifdef QUORRIN_TESTS_ASAN
    GTEST_SKIP() << "an address-space limit cannot work under AddressSanitizer";
#endif
    TempDir dir;
    const std::string tiny = dir.Write("tiny.ipt", "CHATSTR \"hi\" == IF LOCALMSG\n");
    const std::string dense = dir.Write("dense.ipt", ChatHandlers(std::size_t{32} << 20));
    const std::string tinyWhole = WindowUnder(RLIM_INFINITY, tiny, "").result.out;
    const std::string denseWhole = WindowUnder(RLIM_INFINITY, dense, "").result.out;
    ASSERT_NE(tinyWhole.find("COMMAND>> "), std::string::npos) << tinyWhole;
    ASSERT_NE(denseWhole.find("COMMAND>> "), std::string::npos) << denseWhole.substr(0, 300);

    const rlim_t starts = LeastLimit(16 * kMiB, 2048 * kMiB, kMiB, [&](rlim_t limit) {
        return WindowUnder(limit, tiny, tinyWhole).ending == WindowEnding::Success;
    });
    const rlim_t success = LeastLimit(starts, starts + 4096 * kMiB, kMiB, [&](rlim_t limit) {
        return WindowUnder(limit, dense, denseWhole).ending == WindowEnding::Success;
    });
    std::printf("The window starts and loads a small script from %.0f MiB of address space; "
                "32 MiB of chat handlers load whole from %.0f MiB\n",
                static_cast<double>(starts) / kMiB, static_cast<double>(success) / kMiB);
    // Right at the least limit, whether the toolkit's own start-up threads
    // find room depends on their timing (seen: starts of 97 to 112 MiB), so
    // the sweep begins past that spread.
    const rlim_t startSpread = 16 * kMiB;
    int reports = 0;
    for (const rlim_t limit : SweepLimits(starts + startSpread, success, 12))
    {
        const WindowOutcome outcome = WindowUnder(limit, dense, denseWhole);
        reports += outcome.ending == WindowEnding::CleanReport;
        std::printf("  limit %6.0f MiB: %s\n", static_cast<double>(limit) / kMiB,
                    outcome.ending == WindowEnding::Success       ? "success"
                    : outcome.ending == WindowEnding::CleanReport ? "too large for memory"
                                                                  : "OTHER");
        EXPECT_TRUE(outcome.ending == WindowEnding::Success ||
                    outcome.ending == WindowEnding::CleanReport)
            << "limit " << limit << ", exit " << outcome.result.exitCode << ", signal "
            << outcome.result.signal << ", log ..."
            << outcome.result.out.substr(outcome.result.out.size() -
                                         std::min<std::size_t>(outcome.result.out.size(), 300))
            << ", errors " << outcome.result.err.substr(0, 600);
    }
    EXPECT_GT(reports, 0) << "no limit of the sweep was too small: it tried nothing";
}

// The program itself under a limit too small for the toolkit's start-up:
// it says so and ends before the toolkit starts, so that no display is
// needed, instead of GLib ending it without a word. From the figure it
// names on, it leaves the start to the toolkit (which, with no display,
// fails in its own way).
TEST(WindowUnderLimit, TooSmallToStartTheToolkitIsSaidAndEndsWithTwo)
{
#ifdef QUORRIN_TESTS_ASAN
    GTEST_SKIP() << "an address-space limit cannot work under AddressSanitizer";
#endif
    const std::string said = "quorrin-enumerator: an address-space limit of ";
    const std::string needs = " MiB is too small to start the window, which needs 100 MiB "
                              "(ulimit -v 102400)\n";
    struct Case
    {
        rlim_t limit;
        bool display;
        bool refused;
    };
    const Case cases[] = {
        {64 * kMiB, true, true},
        {64 * kMiB, false, true},
        {kToolkitAddressSpace - 1, true, true},
        {kToolkitAddressSpace, false, false},
    };
    TempDir dir;
    const std::string script = dir.Write("tiny.ipt", "CHATSTR \"hi\" == IF LOCALMSG\n");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.limit) + (c.display ? "" : " without a display"));
        const ProgramResult r = RunProgram(QUORRIN_ENUMERATOR, {script}, [&c] {
            // A window that started after all is ended by then.
            ::alarm(60);
            if (!c.display)
                ::unsetenv("DISPLAY");
            const rlimit rl{c.limit, RLIM_INFINITY};
            ::setrlimit(RLIMIT_AS, &rl);
        });
        if (c.refused)
        {
            EXPECT_EQ(r.exitCode, 2) << "signal " << r.signal << ", errors " << r.err;
            std::string expected = said;
            expected += std::to_string(c.limit / kMiB);
            expected += needs;
            EXPECT_EQ(r.err, expected);
            EXPECT_EQ(r.out, "");
        }
        else
            EXPECT_EQ(r.err.find(said), std::string::npos) << r.err;
    }
}

} // namespace
