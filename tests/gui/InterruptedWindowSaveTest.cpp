// The window's Save stopped by a signal in the middle of writing the new
// file, with the signal dispositions the running application has: the
// earlier file stays as it was and nothing else is left beside it. The save
// runs in a forked copy of the application, which the test then ends.
#include "ExportSupport.h"
#include "GuiTest.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>

namespace
{

using Names = std::vector<std::string>;

TEST(InterruptedWindowSave, LeavesTheEarlierFileAndNothingElse)
{
    const struct
    {
        const char* what;
        bool named; // the new file has a name while it is written
        int signal;
    } cases[] = {
        {"unnamed, SIGKILL", false, SIGKILL},
        {"named, SIGTERM", true, SIGTERM},
        {"named, SIGHUP", true, SIGHUP},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string target = dir.Write("list.txt", "earlier\n");
        if (!c.named)
        {
            const int probe = ::open(dir.Path().c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
            if (probe < 0)
            {
                std::printf("skipped \"%s\": the file system here makes no files without a name\n",
                            c.what);
                continue;
            }
            ::close(probe);
        }
        // The list is long enough to be written in pieces: header, then lines.
        AppStateForTests::Replace("", "COMMAND>> CHATSTR \"hi\" == IF\n", 1);
        static_cast<void>(std::fflush(nullptr));
        const pid_t pid = ::fork();
        if (pid == 0)
        {
            PrepareStoppableSave(c.named);
            ::_exit(App().SaveCommandList(wxString(target.c_str(), *wxConvFileName)) == 1 ? 0 : 1);
        }
        AppStateForTests::Replace("", "", 0);
        ASSERT_TRUE(WaitUntilStopped(pid)) << "the save did not stop at its pause point";
        EXPECT_EQ(FolderNames(dir.Path()).size(), c.named ? 2u : 1u);

        const int status = SignalAndReap(pid, c.signal);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << status;
        EXPECT_EQ(ReadBytes(target), "earlier\n");
        EXPECT_EQ(FolderNames(dir.Path()), Names{"list.txt"});
    }
}

} // namespace
