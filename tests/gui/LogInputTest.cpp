// The log under the keyboard's focus and the mouse wheel, the wheel turned
// by the X server as a user's is (so these tests run one at a time: the
// pointer and the focus are shared).
#include "FakeInput.h"
#include "GuiTest.h"
#include "WindowPicture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace
{

bool Near(const wxColour& a, unsigned char r, unsigned char g, unsigned char b)
{
    return std::abs(a.Red() - r) <= 2 && std::abs(a.Green() - g) <= 2 &&
           std::abs(a.Blue() - b) <= 2;
}

// The share of the log's pixels in colour.
double ShareOf(const wxColour& colour)
{
    const wxImage picture = PictureOf(g_logWindow);
    long count = 0;
    for (int y = 0; y < picture.GetHeight(); ++y)
        for (int x = 0; x < picture.GetWidth(); ++x)
            count += Near(colour, picture.GetRed(x, y), picture.GetGreen(x, y),
                          picture.GetBlue(x, y));
    return static_cast<double>(count) / (picture.GetWidth() * picture.GetHeight());
}

// Whether the caret is drawn where it is: a pixel of its colour at its left
// edge, half-way down its line.
bool CaretDrawn()
{
    const wxImage picture = PictureOf(g_logWindow);
    const int caret = g_logWindow->GetCurrentPos();
    const wxPoint at = g_logWindow->PointFromPosition(caret);
    const int y = at.y + g_logWindow->TextHeight(g_logWindow->LineFromPosition(caret)) / 2;
    const wxColour ink = g_logWindow->GetCaretForeground();
    for (int x = std::max(0, at.x - 2); x <= at.x + 2 && x < picture.GetWidth(); ++x)
        if (y < picture.GetHeight() &&
            Near(ink, picture.GetRed(x, y), picture.GetGreen(x, y), picture.GetBlue(x, y)))
            return true;
    return false;
}

bool Focus(wxWindow* window)
{
    PointAt(window);
    window->SetFocus();
    return YieldUntil([window] { return wxWindow::FindFocus() == window; }, 500, 5);
}

TEST(LogInput, CaretAndItsLineShowWhileTheLogHasTheFocus)
{
    *g_logWindow << "a line to stand on\n";
    const wxColour line = LogWindow::CaretLineColour();
    ASSERT_NE(line, g_logWindow->StyleGetBackground(wxSTC_STYLE_DEFAULT));

    ASSERT_TRUE(Focus(g_logWindow));
    EXPECT_EQ(g_logWindow->GetCaretStyle(), wxSTC_CARETSTYLE_LINE);
    EXPECT_TRUE(YieldUntil([&line] { return ShareOf(line) > 0.02; }, 200, 10))
        << "no caret line drawn";
    EXPECT_TRUE(CaretDrawn()) << "no caret drawn";

    ASSERT_TRUE(Focus(g_inputControl));
    EXPECT_EQ(g_logWindow->GetCaretStyle(), wxSTC_CARETSTYLE_INVISIBLE);
    EXPECT_TRUE(YieldUntil([&line] { return ShareOf(line) == 0; }, 200, 10))
        << "the caret line stays without the focus";
    EXPECT_FALSE(CaretDrawn()) << "the caret stays without the focus";
}

// One notch of the wheel, Shift held or not, from a connection of its own.
void TurnWheel(bool down, bool shift)
{
    FakeInput input;
    ASSERT_TRUE(input.Open());
    input.Button(down ? 5 : 4, shift ? "Shift_L" : nullptr);
}

TEST(LogInput, ShiftWithTheWheelScrollsSideways)
{
    for (int i = 0; i < 40; ++i)
        *g_logWindow << std::string(300, 'w') + "\n";
    g_logWindow->ScrollToLine(0);
    // The scroll bar reaches as far as the widest line drawn.
    ASSERT_TRUE(YieldUntil(
        [] { return g_logWindow->GetScrollWidth() > g_logWindow->GetClientSize().x; }, 200, 10));
    PointAt(g_logWindow);
    const int top = g_logWindow->GetFirstVisibleLine();

    TurnWheel(true, true);
    EXPECT_TRUE(YieldUntil([] { return g_logWindow->GetXOffset() > 0; }, 200, 10))
        << "Shift with the wheel down scrolls right";
    EXPECT_EQ(g_logWindow->GetFirstVisibleLine(), top);

    TurnWheel(false, true);
    EXPECT_TRUE(YieldUntil([] { return g_logWindow->GetXOffset() == 0; }, 200, 10))
        << "and up scrolls back left";

    TurnWheel(true, false);
    EXPECT_TRUE(YieldUntil([top] { return g_logWindow->GetFirstVisibleLine() > top; }, 200, 10))
        << "the wheel alone scrolls down";
    EXPECT_EQ(g_logWindow->GetXOffset(), 0);
}

} // namespace
