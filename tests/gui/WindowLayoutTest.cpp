// The window's layout follows the frame and the font: the first show at the
// default font is the fixed layout the window always had, resizing gives the
// log the extra width and height and the field the extra width, and with a
// larger desktop font (GTK's settings) nothing is clipped.
#include "GuiTest.h"
#include "RunProgram.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <wx/panel.h>

#include <cstdlib>
#include <fstream>
#include <string>

#ifdef __WXGTK__
#include <unistd.h>
#endif

namespace
{

const char kLargeFontVariable[] = "QUORRIN_TEST_LARGE_FONT";

// The frame's size and the panel's layout follow a change a few turns of the
// event loop later.
bool Settled()
{
    const wxWindow* panel = InputControl()->GetParent();
    return panel->GetSize() == Frame().GetClientSize() &&
           InputControl()->GetRect().GetBottom() < panel->GetSize().y &&
           LogControl()->GetRect().GetRight() == InputControl()->GetRect().GetRight();
}

void ResizeFrame(const wxSize& size)
{
    Frame().SetSize(size);
    EXPECT_TRUE(YieldUntil([size] { return Frame().GetSize() == size && Settled(); }, 400, 5));
    wxYield();
}

TEST(WindowLayout, ResizingGivesTheLogTheExtraRoomAndKeepsTheMargins)
{
    const wxSize first(310, 280);
    ASSERT_EQ(Frame().GetSize(), first);
    for (const wxSize size : {wxSize(700, 500), wxSize(420, 300), wxSize(280, 250), first})
    {
        SCOPED_TRACE(testing::Message() << size.x << " x " << size.y);
        ResizeFrame(size);
        const wxSize extra = size - first;
        EXPECT_EQ(LogControl()->GetRect(), wxRect(10, 10, 280 + extra.x, 160 + extra.y));
        EXPECT_EQ(InputControl()->GetRect(), wxRect(10, 180 + extra.y, 280 + extra.x, 20));
    }
}

#ifdef __WXGTK__
// Run in a child of its own: the font is the toolkit's from its start.
TEST(WindowLayout, LargerDesktopFontClipsNothing)
{
    const TempDir config;
    std::filesystem::create_directories(config.Path() / "gtk-3.0");
    std::ofstream(config.Path() / "gtk-3.0" / "settings.ini")
        << "[Settings]\ngtk-font-name = Sans 18\n";
    const std::string configPath = config.Path().string();
    const ProgramResult run = RunProgram(
        "/proc/self/exe", {"--gtest_filter=LargeFont.*", "--gtest_also_run_disabled_tests"},
        [&configPath] {
            ::alarm(60);
            ::setenv("XDG_CONFIG_HOME", configPath.c_str(), 1);
            ::setenv(kLargeFontVariable, "18", 1);
        });
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("[  PASSED  ] 1 test"), std::string::npos) << run.out;
}

// What LargerDesktopFontClipsNothing runs.
TEST(LargeFont, DISABLED_FieldAsTallAsItsTextAndTheFrameJustLargeEnough)
{
    if (!std::getenv(kLargeFontVariable))
        GTEST_SKIP() << "run by WindowLayout.LargerDesktopFontClipsNothing";
    ASSERT_EQ(InputControl()->GetFont().GetPointSize(), 18);
    wxStatusBar* status = Frame().GetStatusBar();
    const auto textsFit = [status] {
        for (int i = 0; i < 2; ++i)
        {
            wxRect rect;
            if (!status->GetFieldRect(i, rect) ||
                status->GetTextExtent(status->GetStatusText(i)).x + 4 > rect.width)
                return false;
        }
        return Settled();
    };
    EXPECT_TRUE(YieldUntil(textsFit, 400, 5)) << "the status bar's fields hold their texts";
    const wxWindow* panel = InputControl()->GetParent();
    const wxRect field = InputControl()->GetRect();
    EXPECT_GE(field.height, InputControl()->GetCharHeight() + 2) << "the field holds its text";
    EXPECT_GT(field.height, 20);
    // Wider for the status bar's texts, the log taking the extra width.
    const int wider = Frame().GetSize().x - 310;
    EXPECT_GT(wider, 0);
    EXPECT_EQ(LogControl()->GetRect(), wxRect(10, 10, 280 + wider, 160));
    EXPECT_EQ(field.GetTopLeft(), wxPoint(10, 180));
    EXPECT_LE(field.GetBottom() + 1, panel->GetClientSize().y) << "the field is in view";
    EXPECT_GT(Frame().GetSize().y, 280);
    // Smaller than that, the log gives up the room.
    ResizeFrame(Frame().GetSize() - wxSize(0, 1));
    EXPECT_EQ(InputControl()->GetRect().height, field.height) << "the field keeps its height";
    EXPECT_EQ(LogControl()->GetRect().height, 159);
}

#endif

} // namespace
