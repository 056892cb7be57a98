// quorrin-commands given a script larger than its memory limit: an error
// message and exit 1, never a crash; and a sweep of limits from what start-up
// needs to what success needs, in each form, where every run either gives
// the whole list or that message.
#include "GeneratedScripts.h"
#include "MemoryLimit.h"
#include "RunProgram.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

namespace
{

TEST_F(TooLargeScript, CommandLineToolSaysSoAndExitsOne)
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
    EXPECT_EQ(WEXITSTATUS(outcome.status), 1);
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

TEST(CliMemorySweep, EveryLimitGivesTheWholeListOrSaysTheScriptIsTooLarge)
{
#ifdef QUORRIN_TESTS_ASAN
    GTEST_SKIP() << "an address-space limit cannot work under AddressSanitizer";
#endif
    TempDir dir;
    const std::string script = dir.Write("dense.ipt", ChatHandlers(std::size_t{16} << 20));
    const std::string output = dir / "list.txt";
    const std::string report = "quorrin-commands: " + script + ": script too large for memory\n";
    constexpr rlim_t kMiB = rlim_t{1} << 20;

    // What start-up alone needs.
    const rlim_t startup = LeastLimit(kMiB, 1024 * kMiB, kMiB / 4, [](rlim_t limit) {
        return RunLimited(limit, {"--version"}).exitCode == 0;
    });
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{script}, {"-n", script}, {"-o", output, script}})
    {
        const bool saves = args.front() == "-o";
        const std::string form = args.size() == 1 ? "plain" : args.front();
        SCOPED_TRACE(form);
        const auto listed = [&] { return saves ? ReadBytes(output) : std::string(); };
        const ProgramResult whole = RunProgram(CommandsProgram(), args);
        ASSERT_EQ(whole.exitCode, 0) << whole.err;
        const std::string list = saves ? listed() : whole.out;
        ASSERT_GT(list.size(), std::size_t{8} << 20);

        const rlim_t success = LeastLimit(startup, 4096 * kMiB, kMiB / 4, [&](rlim_t limit) {
            std::filesystem::remove(output);
            const ProgramResult r = RunLimited(limit, args);
            return r.exitCode == 0 && (saves ? listed() : r.out) == list;
        });
        std::printf("%s: start-up needs %.1f MiB of address space, success %.1f MiB\n",
                    form.c_str(), static_cast<double>(startup) / kMiB,
                    static_cast<double>(success) / kMiB);
        for (const rlim_t limit : SweepLimits(startup, success, 8))
        {
            SCOPED_TRACE("limit " + std::to_string(limit));
            std::filesystem::remove(output);
            const ProgramResult r = RunLimited(limit, args);
            if (r.exitCode == 0)
            {
                EXPECT_EQ(saves ? listed() : r.out, list);
                continue;
            }
            EXPECT_EQ(r.exitCode, 1) << "signal " << r.signal;
            EXPECT_EQ(r.err, report);
            // Nothing saved; on standard output at most the start of the list.
            EXPECT_FALSE(std::filesystem::exists(output));
            EXPECT_EQ(r.out, list.substr(0, r.out.size()));
        }
    }
}

} // namespace
