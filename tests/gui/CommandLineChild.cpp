// The child half of the tests that start a copy of the test program with a
// script argument (CommandLineTest.cpp, WindowsWindowTest.cpp): it reports
// what the window shows once the start-up load has run.
#include "GuiTest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace
{

// Runs only in such a copy, told by kReportVariable where to write.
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

} // namespace
