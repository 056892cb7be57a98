// The window's command line, through the toolkit's parser: --help and
// --version print and end the program; a script named on it loads once the
// window is up, as File > Load would; without one, start-up is as always
// (the other window tests start that way).
#include "DisplayText.h"
#include "GuiTest.h"
#include "RunProgram.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{

// A child still running by then is ended: it opened a window it should not.
constexpr unsigned kChildSeconds = 60;

const char kReportVariable[] = "QUORRIN_TEST_REPORT";

TEST(CommandLine, HelpVersionAndUsageErrorsPrintAndEnd)
{
    const std::string usage = "Usage: quorrin-enumerator [-h] [--version] [SCRIPT]\n";
    struct Case
    {
        std::vector<std::string> args;
        int exitCode;
        std::string outHas; // empty: nothing on standard output
        std::string errHas;
    };
    const Case cases[] = {
        {{"--help"}, 0, usage, ""},
        {{"-h"}, 0, usage, ""},
        {{"--version"}, 0, "quorrin-enumerator v1.0b\n", ""},
        {{"--bogus"}, 2, "", "Unknown long option 'bogus'"},
        {{"a.ipt", "b.ipt"}, 2, "", "Unexpected parameter 'b.ipt'"},
    };
    // Also where there is no display to start the toolkit on, as for a
    // manual page made at build time.
    for (const bool display : {true, false})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.args[0] + (display ? "" : " without a display"));
            const ProgramResult run = RunProgram(QUORRIN_ENUMERATOR, c.args, [display] {
                ::alarm(kChildSeconds);
                if (!display)
                    ::unsetenv("DISPLAY");
            });
            EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
            if (c.outHas.empty())
                EXPECT_EQ(run.out, "");
            else
                EXPECT_NE(run.out.find(c.outHas), std::string::npos) << run.out;
            if (!c.errHas.empty())
            {
                EXPECT_NE(run.err.find(c.errHas), std::string::npos) << run.err;
                EXPECT_NE(run.err.find(usage), std::string::npos) << run.err;
            }
        }
    const ProgramResult version = RunProgram(QUORRIN_ENUMERATOR, {"--version"},
                                             [] { ::alarm(kChildSeconds); });
    EXPECT_EQ(version.out,
              "quorrin-enumerator v1.0b\n"
              "Copyright (C) 2001 Tolvern\n"
              "Copyright (C) 2026 Quorrin Command Enumerator developers\n"
              "License MIT: the MIT (Expat) licence <https://spdx.org/licenses/MIT.html>.\n"
              "This is free software: you are free to change and redistribute it.\n"
              "There is NO WARRANTY, to the extent permitted by law.\n");
}

// Runs only in a copy of this program that the test below starts with an
// argument: writes what the window shows once the start-up load has run.
TEST(CommandLineChild, DISABLED_ReportsWhatTheWindowShows)
{
    const char* report = std::getenv(kReportVariable);
    ASSERT_NE(report, nullptr);
    EXPECT_TRUE(YieldUntil(
        [] { return LogText().Contains(">> Finished parsing") || LogText().Contains("ERROR>> "); },
        1000, 5));
    const auto status = StatusTexts();
    std::ofstream(report, std::ios::binary)
        << LogText().utf8_string() << status.first.utf8_string() << '\n'
        << status.second.utf8_string() << '\n';
}

TEST(CommandLine, ScriptArgumentLoadsAsFileLoadDoes)
{
    TempDir dir;
    // A name that is no UTF-8 arrives byte for byte.
    const std::string folder = dir / "\xff\xfe dir";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    const std::string script = folder + "/caf\xe9.ipt";
    std::ofstream(script, std::ios::binary)
        << "ON OUTCHAT {\n  CHATSTR \"a\" == IF { \"hi\" LOCALMSG }\n}\n";
    const std::string greeting = "Tolvern - Quorrin Command Enumerator v1.0b...\n";
    struct Case
    {
        std::string argument;
        std::string shown; // the log, then the two status fields
    };
    const Case cases[] = {
        {script, greeting + ">> Quorrin opened successfully; Parsing file for script commands...\n"
                            "COMMAND>> CHATSTR \"a\" == IF\n"
                            ">> Finished parsing;\n"
                            "caf\xef\xbf\xbd.ipt\n1 commands\n"},
        {dir / "missing.ipt",
         greeting + "ERROR>> Could not open file;\nNo file loaded...\n0 commands\n"},
    };
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string report = dir / "report.txt";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.argument);
        const ProgramResult run = RunProgram(
            self,
            {"--gtest_also_run_disabled_tests", "--gtest_filter=CommandLineChild.*", c.argument},
            [&report] {
                ::setenv(kReportVariable, report.c_str(), 1);
                ::alarm(kChildSeconds);
            });
        EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
        EXPECT_EQ(ReadBytes(report), c.shown);
    }
}

} // namespace
