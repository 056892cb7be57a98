// quorrin-commands given a script larger than its memory limit: an error
// message and exit 1, never a crash.
#include "MemoryLimit.h"
#include "RunProgram.h"

#include <gtest/gtest.h>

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

} // namespace
