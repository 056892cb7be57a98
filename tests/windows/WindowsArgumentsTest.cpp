// quorrin-commands' command line as a Windows user types it: * and ? in
// unquoted arguments expanded by the program (no console does it), /? for
// the help, and -r listing a tree in the Linux edition's order with one
// separator in each path.
#include "RunProgram.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{

constexpr char kScript[] = "CHATSTR \"hi\" == IF { LOCALMSG }\n";

// The folder's path with every separator made '/'.
std::string WithSlashes(std::string path)
{
    for (char& c : path)
        if (c == '\\')
            c = '/';
    return path;
}

TEST(WindowsArguments, WildcardsAreExpandedInTheOrderOfTheNames)
{
    TempDir dir;
    for (const char* name : {"r00002.ipt", "r00001.ipt", "R00003.IPT", "r0001.ipt", "other.txt"})
        dir.Write(name, kScript);
    fs::create_directory(dir.Path() / "with space");
    dir.Write("with space/r1.ipt", kScript);
    const std::string folder = dir.Path().u8string() + "\\";
    // Typed without quotes: the test's runner quotes only what needs it.
    ASSERT_EQ(folder.find_first_of(" \t\""), std::string::npos) << folder;

    const ProgramResult r = RunProgram(CommandsProgram(), {"-c", folder + "r0000?.ipt"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, AsWritten(folder + "R00003.IPT:1\n" + folder + "r00001.ipt:1\n" + folder +
                               "r00002.ipt:1\n"));

    // One matching nothing stays as typed, and is missing; one quoted is
    // taken as typed.
    const std::string none = folder + "*.none";
    const std::string quoted = folder + "with space\\r*.ipt";
    const ProgramResult missing = RunProgram(CommandsProgram(),
                                             {"-c", none, quoted, folder + "*.txt"});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_EQ(missing.out, AsWritten(folder + "other.txt:1\n"));
    EXPECT_EQ(missing.err,
              AsWritten("quorrin-commands: " + none + ": No such file or directory\n" +
                        "quorrin-commands: " + quoted + ": No such file or directory\n"));
}

TEST(WindowsArguments, SlashQuestionMarkShowsTheHelp)
{
    const ProgramResult help = RunProgram(CommandsProgram(), {"/?"});
    EXPECT_EQ(help.exitCode, 0) << help.err;
    EXPECT_EQ(help.out.rfind("usage: quorrin-commands [OPTION]... [SCRIPT]...", 0), 0u) << help.out;
    EXPECT_NE(help.out.find("-h, --no-filename"), std::string::npos);
    EXPECT_EQ(help.err, "");
}

// As on Linux: a folder's name counts as followed by '/', so a/x.ipt comes
// before a0.ipt; and each path joined by the separator the folder was typed
// with, '\' when it has none of its own.
TEST(WindowsArguments, RecursiveOrderAndSeparatorsAsTyped)
{
    TempDir dir;
    fs::create_directories(dir.Path() / "rt2" / "a");
    for (const char* name : {"rt2/a/x.ipt", "rt2/a0.ipt", "rt2/aB.ipt", "rt2/a_.ipt"})
        dir.Write(name, kScript);
    const std::string backslashed = dir.Path().u8string() + "\\rt2";
    const std::string slashed = WithSlashes(backslashed) + "/";
    struct Case
    {
        std::string folder;
        std::string shown; // the folder as printed, its separator after it
        char separator;
    };
    for (const Case& c :
         {Case{backslashed, backslashed + "\\", '\\'},
          Case{backslashed + "\\", backslashed + "\\", '\\'}, Case{slashed, slashed, '/'}})
    {
        const ProgramResult r = RunProgram(CommandsProgram(), {"-c", "-r", c.folder});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        const std::string inner = std::string("a") + c.separator + "x.ipt";
        EXPECT_EQ(r.out, AsWritten(c.shown + inner + ":1\n" + c.shown + "a0.ipt:1\n" + c.shown +
                                   "aB.ipt:1\n" + c.shown + "a_.ipt:1\n"))
            << c.folder;
    }
}

} // namespace
