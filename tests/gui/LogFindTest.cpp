// Finding in the log: forward, backward, wrapping around its ends, case
// ignored unless asked for, a match shown as the selection; and the keys
// (given through the X server, so LogFindKeys.* runs alone): Ctrl+F asks,
// Escape closes, F3 and Shift+F3 go on, F5 lists the script again.
#include "LogFind.h"
#include "GuiTest.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <wx/textctrl.h>

#include <string>

namespace
{

const std::string kMsg = " { \"hi\" LOCALMSG }\n";

// The commands' lines: "apple", "Apple pie", "crab APPLE".
int LoadFruit(const TempDir& dir)
{
    Frame().LoadScript(dir.Write("fruit.ipt", "CHATSTR \"apple\" == IF" + kMsg +
                                                  "CHATSTR \"Apple pie\" == IF" + kMsg +
                                                  "CHATSTR \"crab APPLE\" == IF" + kMsg));
    return LogControl()->GetLineCount() - 5;
}

// Where the selection is, as (line, column of its start, length).
struct Match
{
    int line;
    int column;
    int length;
    bool operator==(const Match& other) const
    {
        return line == other.line && column == other.column && length == other.length;
    }
};

std::ostream& operator<<(std::ostream& out, const Match& m)
{
    return out << "line " << m.line << " column " << m.column << " length " << m.length;
}

Match Selected(int first)
{
    const int start = LogControl()->GetSelectionStart();
    const int line = LogControl()->LineFromPosition(start);
    return {line - first, start - LogControl()->PositionFromLine(line),
            LogControl()->GetSelectionEnd() - start};
}

TEST(LogFind, ForwardBackwardWrappingAndCase)
{
    TempDir dir;
    const int first = LoadFruit(dir);
    const int apple = 19; // after "COMMAND>> CHATSTR \""
    struct Step
    {
        const char* text;
        bool forward;
        int flags;
        Match then; // line -1: not found, the selection kept
    };
    const Step steps[] = {
        {"apple", true, 0, {0, apple, 5}},
        {"apple", true, 0, {1, apple, 5}},
        {"apple", true, 0, {2, apple + 5, 5}},
        {"apple", true, 0, {0, apple, 5}},      // wrapped past the end
        {"apple", false, 0, {2, apple + 5, 5}}, // wrapped past the start
        {"apple", false, 0, {1, apple, 5}},
        {"APPLE", true, wxFR_MATCHCASE, {2, apple + 5, 5}},
        {"Apple pie", false, wxFR_MATCHCASE, {1, apple, 9}},
        {"pear", true, 0, {1, apple, 9}},
    };
    // From the log's start.
    LogControl()->SetSelection(LogControl()->PositionFromLine(first),
                               LogControl()->PositionFromLine(first));
    for (const Step& step : steps)
    {
        SCOPED_TRACE(testing::Message() << step.text << (step.forward ? " forward" : " backward"));
        EXPECT_EQ(FindInLog(*LogControl(), step.text, step.forward, step.flags),
                  std::string(step.text) != "pear");
        EXPECT_EQ(Selected(first), step.then);
    }
}

void Key(int key, int modifiers = wxMOD_NONE)
{
    wxUIActionSimulator().Char(key, modifiers);
    YieldUntil([] { return false; }, 10, 10);
}

TEST(LogFindKeys, CtrlFAsksF3GoesOnEscapeCloses)
{
    TempDir dir;
    const int first = LoadFruit(dir);
    PointAt(LogControl());
    LogControl()->SetFocus();
    LogControl()->SetSelection(LogControl()->PositionFromLine(first),
                               LogControl()->PositionFromLine(first));
    ASSERT_TRUE(YieldUntil([] { return wxWindow::FindFocus() == LogControl(); }, 500, 5));

    Key('F', wxMOD_CONTROL);
    wxFindReplaceDialog* dialog = Frame().GetLogFind().Dialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(YieldUntil([dialog] { return dialog->IsShown(); }, 500, 5));
    PointAt(dialog);
    wxUIActionSimulator().Text("apple");
    Key(WXK_RETURN);
    EXPECT_TRUE(YieldUntil(
        [first] {
            return Selected(first) == Match{0, 19, 5};
        },
        200, 5))
        << "Enter finds: " << Selected(first);
    Key(WXK_ESCAPE);
    EXPECT_TRUE(YieldUntil([] { return Frame().GetLogFind().Dialog() == nullptr; }, 500, 5))
        << "Escape closes";

    PointAt(LogControl());
    EXPECT_TRUE(YieldUntil([] { return wxWindow::FindFocus() == LogControl(); }, 500, 5));
    Key(WXK_F3);
    EXPECT_EQ(Selected(first), (Match{1, 19, 5}));
    Key(WXK_F3, wxMOD_SHIFT);
    EXPECT_EQ(Selected(first), (Match{0, 19, 5}));

    const wxString before = LogText();
    Key(WXK_F5);
    EXPECT_TRUE(LogText().substr(before.size()).StartsWith(">> Quorrin opened successfully;"));
    EXPECT_TRUE(TakeToolkitMessages().empty());
}

} // namespace
