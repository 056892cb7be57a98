// What still escapes an event handler becomes an "ERROR>> " line in the log,
// and the window goes on: a later command works as ever.
#include "GuiTest.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>

namespace
{

TEST(ExceptionHook, EscapedFailureIsALogLineAndTheWindowGoesOn)
{
    struct Case
    {
        const char* name;
        std::function<void()> fail;
        const char* line;
    };
    const Case cases[] = {
        {"memory", [] { throw std::bad_alloc(); }, "ERROR>> Not enough memory;\n"},
        {"std::exception", [] { throw std::runtime_error("no room"); },
         "ERROR>> Unexpected failure (no room);\n"},
        {"anything else", [] { throw 42; }, "ERROR>> Unexpected failure;\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Bound handlers run before the frame's own table: About throws.
        const auto fail = [&c](wxCommandEvent&) { c.fail(); };
        Frame().Bind(wxEVT_MENU, fail, ID_About);
        const wxString before = LogText();
        Frame().ProcessCommand(ID_About);
        Frame().Unbind(wxEVT_MENU, fail, ID_About);

        EXPECT_EQ(LogText(), before + c.line);
        EXPECT_TRUE(Frame().IsShown());
        ASSERT_TRUE(wxTheApp->IsMainLoopRunning());
    }
    const wxString before = LogText();
    Frame().LoadScript("/nonexistent/quorrin.ipt");
    EXPECT_EQ(LogText(), before + "ERROR>> Could not open file;\n");
}

} // namespace
