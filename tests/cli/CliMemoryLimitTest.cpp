// quorrin-commands given a script larger than its memory limit: an error
// message and exit 2, never a crash; and a sweep of limits from what start-up
// needs to what success needs, in each form, where every run either gives
// the whole list or that message.
#include "GeneratedScripts.h"
#include "MemoryLimit.h"
#include "RunProgram.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace
{

TEST_F(TooLargeScript, CommandLineToolSaysSoAndExitsTwo)
{
    const ChildOutcome outcome = RunLimitedChild(kHeadroom, [this](int out) {
        if (::dup2(out, STDOUT_FILENO) < 0 || ::dup2(out, STDERR_FILENO) < 0)
            return 125;
        const char* program = CommandsProgram().c_str();
        ::execl(program, program, m_script.c_str(), static_cast<char*>(nullptr));
        return 127;
    });

    ASSERT_FALSE(outcome.timedOut);
    ASSERT_TRUE(WIFEXITED(outcome.status))
        << "status " << outcome.status << ", output: " << outcome.output;
    EXPECT_EQ(WEXITSTATUS(outcome.status), 2);
    // Nothing on standard output: no header of a list that never came.
    EXPECT_EQ(outcome.output, "quorrin-commands: " + m_script + ": script too large for memory\n");
}

ProgramResult RunLimited(rlim_t limit, const std::vector<std::string>& args)
{
    return RunProgram(CommandsProgram(), args, [limit] {
        const rlimit rl{limit, limit};
        static_cast<void>(::setrlimit(RLIMIT_AS, &rl));
    });
}

// One line, for a script or for the run: the report of memory running out.
bool IsMemoryReport(const std::string& err)
{
    const std::string end = "script too large for memory\n";
    return err.rfind("quorrin-commands: ", 0) == 0 && err.size() >= end.size() &&
           err.compare(err.size() - end.size(), end.size(), end) == 0 &&
           std::count(err.begin(), err.end(), '\n') == 1;
}

TEST(CliMemorySweep, EveryLimitGivesTheWholeListOrSaysMemoryRanOut)
{
#ifdef QUORRIN_TESTS_ASAN
    GTEST_SKIP() << "an address-space limit cannot work under AddressSanitizer";
#endif
    TempDir dir;
    const std::string script = dir.Write("dense.ipt", ChatHandlers(std::size_t{16} << 20));
    const std::string output = dir / "list.txt";
    // Many small scripts, below a folder and named one by one.
    std::vector<std::string> named = {"-c"};
    for (int folder = 0; folder < 5; ++folder)
    {
        const std::string name = "tree/f" + std::to_string(folder);
        std::filesystem::create_directories(dir / name);
        for (int i = 0; i < 1000; ++i)
            named.push_back(dir.Write(name + "/s" + std::to_string(i) + ".ipt", TriggerLines(1)));
    }
    constexpr rlim_t kMiB = rlim_t{1} << 20;

    // What start-up alone needs.
    const rlim_t startup = LeastLimit(kMiB, 1024 * kMiB, kMiB / 4, [](rlim_t limit) {
        return RunLimited(limit, {"--version"}).exitCode == 0;
    });
    struct Form
    {
        const char* name;
        std::vector<std::string> args;
    };
    for (const Form& form :
         {Form{"plain", {script}}, Form{"-n", {"-n", script}}, Form{"-o", {"-o", output, script}},
          Form{"-r", {"-r", "-c", dir / "tree"}}, Form{"many scripts", named}})
    {
        const std::vector<std::string>& args = form.args;
        const bool saves = args.front() == "-o";
        SCOPED_TRACE(form.name);
        const auto listed = [&] { return saves ? ReadBytes(output) : std::string(); };
        const ProgramResult whole = RunProgram(CommandsProgram(), args);
        ASSERT_EQ(whole.exitCode, 0) << whole.err;
        const std::string list = saves ? listed() : whole.out;
        ASSERT_GT(list.size(), std::size_t{64} << 10);

        const rlim_t success = LeastLimit(startup, 4096 * kMiB, kMiB / 4, [&](rlim_t limit) {
            std::filesystem::remove(output);
            const ProgramResult r = RunLimited(limit, args);
            return r.exitCode == 0 && (saves ? listed() : r.out) == list;
        });
        // From the least limit at which the system starts the program with
        // these arguments at all (below it, the loader fails: exit 127).
        const rlim_t start = LeastLimit(startup - kMiB, success, kMiB / 16, [&](rlim_t limit) {
            return RunLimited(limit, args).exitCode != 127;
        });
        std::printf("%s: start-up needs %.1f MiB of address space (%.1f MiB with these "
                    "arguments), success %.1f MiB\n",
                    form.name, static_cast<double>(startup) / kMiB,
                    static_cast<double>(start) / kMiB, static_cast<double>(success) / kMiB);
        std::vector<rlim_t> limits = SweepLimits(start, success, 8);
        limits.insert(limits.begin(), start);
        for (const rlim_t limit : limits)
        {
            SCOPED_TRACE("limit " + std::to_string(limit));
            std::filesystem::remove(output);
            const ProgramResult r = RunLimited(limit, args);
            if (r.exitCode == 0)
            {
                EXPECT_EQ(saves ? listed() : r.out, list);
                continue;
            }
            EXPECT_EQ(r.exitCode, 2) << "signal " << r.signal;
            EXPECT_TRUE(IsMemoryReport(r.err)) << r.err;
            // Nothing saved; on standard output at most the start of the list.
            EXPECT_FALSE(std::filesystem::exists(output));
            EXPECT_EQ(r.out, list.substr(0, r.out.size()));
        }
    }
}

} // namespace
