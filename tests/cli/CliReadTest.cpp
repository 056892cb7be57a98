// quorrin-commands given a script that changes while it is read: one that is
// cut short, or that cannot be checked, is a failed read (named, exit 2, no
// list saved and none printed), one that grows is listed to the end it has. The tool stops at its
// pause point for tests, the script is changed, and the tool goes on.
#include "GeneratedScripts.h"
#include "RunProgram.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace
{

const std::string kLate = "CHATSTR \"late\" == IF { \"x\" LOCALMSG }\n";

ProgramResult RunChanging(const std::vector<std::string>& args, const char* stage,
                          const std::function<void()>& change)
{
    return RunProgram(
        CommandsTestBuild(), args, [stage] { ::setenv("QUORRIN_TEST_READ_PAUSE", stage, 1); },
        change);
}

TEST(CliRead, ScriptCutShortWhileReadIsAFailedRead)
{
    TempDir dir;
    const std::string script = dir.Write("s.ipt", TriggerLines(std::size_t{4} << 20));
    const std::string out = dir / "list.txt";
    // As mapped, and before: both ways the list must not pass for the script's.
    for (const char* stage : {"loaded", "sized"})
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"-o", out, script}, {script}, {"-n", script}})
        {
            SCOPED_TRACE(std::string(stage) + " " + args.front());
            dir.Write("s.ipt", TriggerLines(std::size_t{4} << 20));
            const ProgramResult r = RunChanging(
                args, stage, [&] { ASSERT_EQ(::truncate(script.c_str(), 10000), 0); });
            EXPECT_EQ(r.exitCode, 2);
            EXPECT_EQ(r.err, "quorrin-commands: " + script + ": changed while being read\n");
            EXPECT_EQ(r.out, "");
            EXPECT_FALSE(std::filesystem::exists(out));
        }
}

TEST(CliRead, ScriptGrownBeforeItIsReadIsListedToItsEnd)
{
    TempDir dir;
    const std::string script = dir.Write("s.ipt", TriggerLines(std::size_t{4} << 20));
    const ProgramResult before = RunProgram(CommandsProgram(), {script});
    ASSERT_EQ(before.exitCode, 0);
    const ProgramResult r = RunChanging({script}, "sized", [&] {
        const int fd = ::open(script.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, kLate.data(), kLate.size()), static_cast<ssize_t>(kLate.size()));
        ASSERT_EQ(::close(fd), 0);
    });
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, before.out + "COMMAND>> CHATSTR \"late\" == IF\n");
}

// A mapped script cut while its list is made on several threads: its lost
// pages read as zeros, and no text made of them may reach the output. The
// tool stops after it has handed on the first piece of the list, the script
// is cut, and the tool goes on.
TEST(CliRead, ScriptCutWhileListedWritesNothingItNeverHeld)
{
    TempDir dir;
    const std::string path = dir / "s.ipt";
    // Long commands: most of a chunk's time goes to making their text, where
    // a cut turns it to zeros.
    std::string longCommands;
    while (longCommands.size() < (std::size_t{16} << 20))
        longCommands += "CHATSTR \"" + std::string(4000, 'w') + "\" == IF { \"x\" LOCALMSG }\n";
    // Whether a thread is in the middle of a chunk when the tool stops is
    // chance: several rounds.
    for (int round = 0; round < 12; ++round)
    {
        SCOPED_TRACE(round);
        dir.Write("s.ipt", longCommands);
        bool cut = false;
        const ProgramResult r = RunProgram(
            CommandsTestBuild(), {path}, [] { ::setenv("QUORRIN_TEST_LIST_PAUSE", "1", 1); },
            [&] {
                if (!std::exchange(cut, true))
                {
                    ASSERT_EQ(::truncate(path.c_str(), 1 << 20), 0);
                }
            });
        ASSERT_TRUE(cut);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.err, "quorrin-commands: " + path + ": changed while being read\n");
        EXPECT_EQ(r.out.find('\0'), std::string::npos) << "zeros written";
    }
}

// A check that the script is still whole which cannot be made while its
// list is made (the file system cannot give the file's facts: EIO, or ESTALE
// on NFS) is a failed read in every form: named with its reason, exit 2, the
// output file as it was (a file with a second link too, which a save
// rewrites in place), and on standard output no more than a start of the
// list.
TEST(CliRead, CheckThatCannotBeMadeIsAFailedRead)
{
    TempDir dir;
    const std::string script = dir.Write("s.ipt", TriggerLines(std::size_t{4} << 20));
    const std::string out = dir.Write("list.txt", "earlier list\n");
    const std::string linked = dir / "linked.txt";
    ASSERT_EQ(::link(out.c_str(), linked.c_str()), 0);
    struct Case
    {
        std::vector<std::string> args;
        const char* failing; // which check fails: the first is before any text
    };
    const Case cases[] = {
        {{script}, "1"},
        {{script}, "5"},
        {{"-n", script}, "5"},
        {{"--column", script}, "5"},
        {{"-c", script}, "1"},
        {{"--json", script}, "5"},
        {{"--json", "-c", script}, "1"},
        {{"-o", out, script}, "5"},
        {{"-o", out, "-n", script}, "1"},
        {{"-o", out, "--json", script}, "5"},
        {{"-o", linked, "-c", script}, "1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(c.args) + ", check " + c.failing);
        const ProgramResult r = RunProgram(CommandsTestBuild(), c.args, [&c] {
            ::setenv("QUORRIN_TEST_CHECK_FAILS", c.failing, 1);
        });
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.err, "quorrin-commands: " + script + ": Input/output error\n");
        EXPECT_EQ(ReadBytes(out), "earlier list\n");
        if (c.args.front() == "-o")
        {
            EXPECT_EQ(r.out, "");
            continue;
        }
        const ProgramResult whole = RunProgram(CommandsProgram(), c.args);
        ASSERT_EQ(whole.exitCode, 0);
        EXPECT_LT(r.out.size(), whole.out.size());
        EXPECT_TRUE(whole.out.compare(0, r.out.size(), r.out) == 0) << "not the list's start";
    }
}

// sysfs reports a page's size for every attribute and procfs nothing: such a
// file is read to its end like standard input, never taken as cut short.
TEST(CliRead, FileWhoseSizeIsNotItsContentIsReadToItsEnd)
{
    std::string path;
    for (const char* candidate :
         {"/sys/kernel/mm/transparent_hugepage/enabled", "/sys/kernel/profiling",
          "/sys/devices/system/cpu/online", "/sys/power/state"})
    {
        struct stat info = {};
        if (::stat(candidate, &info) == 0 && info.st_size > 0 && ::access(candidate, R_OK) == 0)
        {
            path = candidate;
            break;
        }
    }
    if (path.empty())
        GTEST_SKIP() << "no sysfs file that reports a size here";
    const ProgramResult r = RunProgram(CommandsProgram(), {"-c", path, "/proc/self/status"});
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exitCode, 1); // read whole, and no command in either
    EXPECT_EQ(r.out, path + ":0\n/proc/self/status:0\n");
}

} // namespace
