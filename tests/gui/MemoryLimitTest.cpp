// ParseScript given a script larger than the memory left to the process:
// its error line and 0, never a crash. The load runs in a forked copy of the
// running application, so the limit and the load touch only that copy.
#include "MemoryLimit.h"
#include "GuiTest.h"

#include <gtest/gtest.h>

namespace
{

TEST_F(TooLargeScript, ParseScriptLogsItsErrorAndReturnsZero)
{
    const ChildOutcome outcome = RunLimitedChild(MappedNow() + kHeadroom, [this](int out) {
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

} // namespace
