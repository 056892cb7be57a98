// Both programs at a Windows command prompt, read back from the console's
// screen: names show as they are in a code page that cannot hold them; the
// window's answers to --help, --version, /? and a usage error print where
// they were typed, and show in a message box when there is no console.
#include "RunProgram.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

TEST(Console, NamesShowAsTheyAreInAnyCodePage)
{
    TempDir dir;
    const std::string french = dir.Write("donn\xc3\xa9"
                                         "es.ipt",
                                         "CHATSTR \"caf\xc3\xa9\" == IF LOCALMSG\n");
    const std::string japanese = dir.Write("\xe6\x97\xa5\xe6\x9c\xac.ipt",
                                           "CHATSTR \"\xe3\x81\x93\" == IF LOCALMSG\n");
    const std::string missing = dir / "\xe6\x97\xa5\xe6\x9c\xac missing.ipt";
    const ProgramResult run = RunProgramInConsole(CommandsProgram(),
                                                  {"-n", french, japanese, missing}, false);
    EXPECT_EQ(run.out, french + ":1: CHATSTR \"caf\xc3\xa9\" == IF\n" + japanese +
                           ":1: CHATSTR \"\xe3\x81\x93\" == IF\n"
                           "quorrin-commands: " +
                           missing + ": No such file or directory\n");
}

#ifdef QUORRIN_ENUMERATOR
const char kUsage[] = "Usage: quorrin-enumerator [-h] [--version] [SCRIPT]";

TEST(WindowAnswers, PrintWhereTheyWereTyped)
{
    struct Case
    {
        const char* argument;
        int exitCode;
        std::string shownHas;
    };
    const Case cases[] = {
        {"--version", 0, "quorrin-enumerator v1.0b\n"},
        {"--help", 0, kUsage},
        {"/?", 0, kUsage},
        {"/h", 0, kUsage},
        {"--bogus", 2, "Unknown long option 'bogus'"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.argument);
        const ProgramResult run = RunProgramInConsole(QUORRIN_ENUMERATOR, {c.argument}, true);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        EXPECT_NE(run.out.find(c.shownHas), std::string::npos) << run.out;
        if (c.exitCode == 2)
        {
            EXPECT_NE(run.out.find(kUsage), std::string::npos) << run.out;
        }
    }
    // A redirected answer is the same text in UTF-8, as the command-line
    // tool's.
    const ProgramResult redirected = RunProgram(QUORRIN_ENUMERATOR, {"/?"});
    EXPECT_EQ(redirected.exitCode, 0);
    EXPECT_NE(redirected.out.find(std::string(kUsage) + "\r\n"), std::string::npos)
        << redirected.out;
}

TEST(WindowAnswers, ShowInAMessageBoxWithoutAConsole)
{
    const ProgramResult run = RunProgramWithoutConsole(QUORRIN_ENUMERATOR, {"--version"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out.rfind("Quorrin Command Enumerator\nquorrin-enumerator v1.0b\n", 0), 0u)
        << run.out;
}
#endif

} // namespace
