// quorrin-commands as a user runs it: its output and exit status.
#include "RunProgram.h"
#include "TestFiles.h"
#include "Utf16Text.h"

#include <gtest/gtest.h>

namespace
{

// The tests run the program as a child process and compare its exit status, standard output and
// standard error. Several share one script, whose line ends and command positions fix the texts
// they expect. The status is 0 when a command is listed, 1 when none is, and 2 for a script that
// cannot be read or a wrong command line. Whole expected texts are written with \n and passed
// through AsWritten.
const std::string kProgram = CommandsProgram();

constexpr char kScript[] = "ON OUTCHAT {\r\n"
                           "  CHATSTR \"hi\" == IF\r\n"
                           "  { \"x\" SAY } IF\r"
                           "  chatstr\r\"bye\" ==\rIF\n"
                           "}\n; LOCALMSG\n";

TEST(Cli, PrintsTheCommandListOfTheScript)
{
    TempDir dir;
    // The header shows the file name without its folder, and the line ends inside the second
    // command come out as single spaces.
    const ProgramResult r = RunProgram(kProgram, {dir.Write("my script.ipt", kScript)});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, AsWritten("CHATSTR Script Triggers/Commands for my script.ipt\n"
                               "\textracted with Tolvern Quorrin Command Enumerator v1.0b\n"
                               "\n"
                               "COMMAND>> CHATSTR \"hi\" == IF\n"
                               "COMMAND>> chatstr \"bye\" == IF\n"));
    EXPECT_EQ(r.err, "");
}

TEST(Cli, LineNumbersCountCrLfLfAndLoneCr)
{
    TempDir dir;
    const std::string script = dir.Write("q.ipt", kScript);
    for (const char* option : {"-n", "--line-numbers"})
    {
        const ProgramResult r = RunProgram(kProgram, {option, script});
        EXPECT_EQ(r.exitCode, 0) << option;
        std::string expected = script;
        expected += ":2: CHATSTR \"hi\" == IF\n";
        expected += script;
        expected += ":4: chatstr \"bye\" == IF\n";
        EXPECT_EQ(r.out, AsWritten(expected)) << option;
    }
}

TEST(Cli, ScriptWithoutCommandsPrintsTheHeaderOnlyAndExitsOne)
{
    TempDir dir;
    const ProgramResult r = RunProgram(kProgram, {dir.Write("none.ipt", "")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, AsWritten("CHATSTR Script Triggers/Commands for none.ipt\n"
                               "\textracted with Tolvern Quorrin Command Enumerator v1.0b\n\n"));
}

TEST(Cli, UnreadableScriptNamesFileAndReason)
{
    TempDir dir;
    struct Case
    {
        std::string path;
        std::string reason;
    };
    for (const Case& c : {Case{dir / "missing.ipt", "No such file or directory"},
                          Case{dir.Path().string(), "Is a directory"}})
    {
        const ProgramResult r = RunProgram(kProgram, {c.path});
        EXPECT_EQ(r.exitCode, 2) << c.path;
        // Nothing, not even the header, may be printed for a script that cannot be read.
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, AsWritten("quorrin-commands: " + c.path + ": " + c.reason + "\n"));
    }
}

// Listed as before (the scanner finds no command in it), with a word once
// for each such script on standard error.
TEST(Cli, SaysOnceOfEachScriptThatItLooksLikeUtf16)
{
    TempDir dir;
    // Only the little-endian script has a byte order mark; the other must be recognised without
    // one.
    std::string le = "\xFF\xFE";
    std::string be;
    // The std::string copy leaves out the array's closing zero. Each byte gains a zero after or
    // before it: O becomes 4F 00 in le and 00 4F in be.
    for (const char c : std::string(kScript))
    {
        le += std::string(1, c) + '\0';
        be += std::string(1, '\0') + c;
    }
    const std::string little = dir.Write("le.ipt", le);
    const std::string big = dir.Write("be.ipt", be);
    const std::string plain = dir.Write("q.ipt", kScript);
    const ProgramResult r = RunProgram(kProgram, {"-c", little, plain, big});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, AsWritten(little + ":0\n" + plain + ":2\n" + big + ":0\n"));
    EXPECT_EQ(r.err,
              AsWritten("quorrin-commands: " + little + ": " + quorrin::kLooksLikeUtf16 +
                        "\nquorrin-commands: " + big + ": " + quorrin::kLooksLikeUtf16 + "\n"));
    // The notice is not a failure: alone, this script gives 1 for no commands, not 2.
    const ProgramResult none = RunProgram(kProgram, {"-c", little});
    EXPECT_EQ(none.exitCode, 1);
}

// As grep: the reason and where help is found, not the whole usage.
TEST(Cli, UsageErrorsExitTwoPointingToTheHelp)
{
    TempDir dir;
    const std::string script = dir.Write("q.ipt", kScript);
    // The first element spells out its type because nested braces alone give the loop no type to
    // deduce. The script exists, so the option is the only fault.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-x", script}, {"--bogus", script}, {script, "-o"}})
    {
        const ProgramResult r = RunProgram(kProgram, args);
        EXPECT_EQ(r.exitCode, 2) << testing::PrintToString(args);
        EXPECT_EQ(r.out, "");
        const std::string tryHelp = AsWritten(
            "Try 'quorrin-commands --help' for more information.\n");
        // With a shorter text the subtraction below would wrap round and substr would throw.
        ASSERT_GE(r.err.size(), tryHelp.size()) << r.err;
        EXPECT_EQ(r.err.substr(r.err.size() - tryHelp.size()), tryHelp) << r.err;
        EXPECT_EQ(r.err.find("usage:"), std::string::npos) << r.err;
    }
}

// No script named: standard input, as grep reads it; but not a terminal,
// which nobody would type a script into.
TEST(Cli, WithoutAScriptReadsStandardInputUnlessATerminal)
{
    TempDir dir;
    const std::string script = dir.Write("q.ipt", kScript);
    const ProgramResult piped = RunProgramWithInput(kProgram, {"-n"}, script);
    EXPECT_EQ(piped.exitCode, 0) << piped.err;
    EXPECT_EQ(piped.out, AsWritten("(standard input):2: CHATSTR \"hi\" == IF\n"
                                   "(standard input):4: chatstr \"bye\" == IF\n"));
    // The -- ends the options and names no script, so both lists fall back to standard input.
    for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"-n", "--"}})
    {
#ifdef _WIN32
        // In this branch the message is looked for in r.out, so standard output is not checked to
        // be empty.
        const ProgramResult r = RunProgramInConsole(kProgram, args, false);
        const std::string& err = r.out;
#else
        const ProgramResult r = RunProgram(kProgram, args, UseTerminalAsStandardInput);
        EXPECT_EQ(r.out, "");
        const std::string& err = r.err;
#endif
        EXPECT_EQ(r.exitCode, 2) << testing::PrintToString(args);
        EXPECT_NE(err.find("quorrin-commands: no script given"), std::string::npos) << err;
        EXPECT_NE(err.find("Try 'quorrin-commands --help' for more information."),
                  std::string::npos)
            << err;
    }
}

TEST(Cli, HelpAndVersion)
{
    const ProgramResult help = RunProgram(kProgram, {"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("usage: quorrin-commands"), std::string::npos);
    const ProgramResult version = RunProgram(kProgram, {"--version"});
    EXPECT_EQ(version.exitCode, 0);
    // Compared whole, unlike the help, so a change to the version text must be made here too.
    EXPECT_EQ(
        version.out,
        AsWritten("quorrin-commands v1.0b\n"
                  "Copyright (C) 2001 Tolvern\n"
                  "Copyright (C) 2026 Quorrin Command Enumerator developers\n"
                  "License MIT: the MIT (Expat) licence <https://spdx.org/licenses/MIT.html>.\n"
                  "This is free software: you are free to change and redistribute it.\n"
                  "There is NO WARRANTY, to the extent permitted by law.\n"));
}

} // namespace
