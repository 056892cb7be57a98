// The window started with a script as its one argument, as a file manager or
// Explorer starts it for a script the user opens: after the greeting it
// loads the script as File > Load does. (Started without one it is as the
// start-up tests show.) A main of its own gives the argument.
#include "GuiHarness.h"
#include "GuiTest.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

TEST(StartScript, TheArgumentIsLoadedAfterTheGreeting)
{
    EXPECT_EQ(LogText(), "Tolvern - Quorrin Command Enumerator v1.0b...\n"
                         ">> Quorrin opened successfully; Parsing file for script commands...\n"
                         "COMMAND>> CHATSTR \"hi\" == IF\n"
                         ">> Finished parsing;\n");
    EXPECT_EQ(StatusTexts(), std::make_pair(wxString("start.ipt"), wxString("1 commands")));
    EXPECT_EQ(App().m_commandCount, 1);
}

} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    TempDir dir;
    std::string script = dir.Write("start.ipt", "CHATSTR \"hi\" == IF LOCALMSG\n");
    std::vector<char*> arguments = {argv[0], script.data(), nullptr};
    int count = 2;
    GuiRun run;
    run.program = "gui_start_tests";
    run.body = [](CommandEnumApp&) { return RUN_ALL_TESTS(); };
    return RunInsideApp(count, arguments.data(), run);
}
