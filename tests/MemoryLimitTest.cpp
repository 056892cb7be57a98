// ParseScript given a script larger than the memory left to the process:
// its error line and 0, never a crash. The load runs in a forked copy of the
// running application, so the limit and the load touch only that copy.
#include "MemoryLimit.h"
#include "GuiTest.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

namespace
{

TEST(MemoryLimit, ParseScriptReportsAScriptTooLargeForMemory)
{
    SKIP_UNDER_ADDRESS_SANITIZER();
    TempDir dir;
    const std::string script = dir / "huge.ipt";
    ASSERT_TRUE(MakeBigSparseScript(script));

    const ChildOutcome outcome = RunLimitedChild(MappedNow() + kHeadroom, [&script](int out) {
        const size_t logged = LogText().length();
        const int result = App().ParseScript(script);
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
