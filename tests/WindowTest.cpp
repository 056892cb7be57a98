// The window beyond its menus: a file dropped onto it, the log following its
// newest line, and the icon.
#include "GuiTest.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <wx/dnd.h>
#include <wx/iconbndl.h>
#include <wx/utils.h>

#include <string>
#include <vector>

namespace
{

// n trigger commands named after tag.
std::string ScriptWith(int n, const std::string& tag)
{
    // ScriptWith(2, "w") gives the commands CHATSTR "w0" == IF and CHATSTR "w1" == IF. A command
    // needs an MSG somewhere after its keyword: the next line's LOCALMSG serves the earlier ones,
    // and the closing "bye" line serves the last.
    std::string script = "ON OUTCHAT {\n";
    for (int i = 0; i < n; ++i)
        script += "  { \"hello\" LOCALMSG } CHATSTR \"" + tag + std::to_string(i) + "\" == IF\n";
    return script + "  { \"bye\" LOCALMSG }\n}\n";
}

wxFileDropTarget& DropTarget()
{
    auto* target = dynamic_cast<wxFileDropTarget*>(Frame().GetDropTarget());
    EXPECT_NE(target, nullptr);
    return *target;
}

bool Drop(const std::vector<std::string>& paths)
{
    // Calls the target's handler directly, so no real drag is needed; the position is the same for
    // each drop.
    wxArrayString files;
    for (const std::string& path : paths)
        files.push_back(path);
    return DropTarget().OnDropFiles(10, 10, files);
}

// The line of the log at y in its visible area.
long VisibleLineAt(int y)
{
    long pos = 0, column = 0, line = 0;
    // HitTest takes pixels within the visible area and yields a character position, which
    // PositionToXY turns into a line number counted from 0.
    g_logWindow->HitTest(wxPoint(5, y), &pos);
    g_logWindow->PositionToXY(pos, &column, &line);
    return line;
}

long TopVisibleLine()
{
    return VisibleLineAt(5);
}

long BottomVisibleLine()
{
    return VisibleLineAt(g_logWindow->GetClientSize().y - 5);
}

long LastLine()
{
    // The log texts end in a line break, so the last position lies on an empty line after the
    // newest message. That is why the scrolling test accepts LastLine() - 1 at the bottom.
    long column = 0, line = 0;
    g_logWindow->PositionToXY(g_logWindow->GetLastPosition(), &column, &line);
    return line;
}

// GTK lays out and scrolls the text view a little at a time, animated.
template <typename Done> bool YieldUntil(Done done)
{
    // Sleeps at most 200 times 10 ms, about two seconds, and stops as soon as done() holds. The
    // yield lets GTK handle its pending events, without which the view would not move.
    for (int i = 0; i < 200 && !done(); ++i)
    {
        wxMilliSleep(10);
        wxYield();
    }
    return done();
}

TEST(Window, DroppedFileLoadsAsFileLoadDoes)
{
    TempDir dir;
    const std::string path = dir.Write("dropped.ipt", ScriptWith(3, "w"));
    // The log belongs to the one running application and may already hold text, so the expectation
    // is built on what was there before.
    const wxString before = LogText();

    EXPECT_TRUE(Drop({path}));

    EXPECT_EQ(LogText(), before +
                             ">> Quorrin opened successfully; Parsing file for script commands...\n"
                             "COMMAND>> CHATSTR \"w0\" == IF\n"
                             "COMMAND>> CHATSTR \"w1\" == IF\n"
                             "COMMAND>> CHATSTR \"w2\" == IF\n"
                             ">> Finished parsing;\n");
    EXPECT_EQ(Frame().GetStatusBar()->GetStatusText(0), "dropped.ipt");
    EXPECT_EQ(Frame().GetStatusBar()->GetStatusText(1), "3 commands");
}

TEST(Window, OfSeveralDroppedFilesTheFirstIsLoaded)
{
    TempDir dir;
    const std::string first = dir.Write("first.ipt", ScriptWith(1, "first"));
    const std::string second = dir.Write("second.ipt", ScriptWith(2, "second"));
    const wxString before = LogText();

    EXPECT_TRUE(Drop({first, second}));

    EXPECT_EQ(LogText(), before +
                             ">> Several files dropped; loading the first;\n"
                             ">> Quorrin opened successfully; Parsing file for script commands...\n"
                             "COMMAND>> CHATSTR \"first0\" == IF\n"
                             ">> Finished parsing;\n");
    EXPECT_EQ(Frame().GetStatusBar()->GetStatusText(0), "first.ipt");
    // The count is put before a fixed word, so one command reads "1 commands".
    EXPECT_EQ(Frame().GetStatusBar()->GetStatusText(1), "1 commands");
}

TEST(Window, DroppedFileThatCannotBeReadKeepsTheStatusBar)
{
    TempDir dir;
    const wxString before = LogText();
    Drop({dir / "missing.ipt"});
    EXPECT_EQ(LogText(), before + "ERROR>> Could not open file;\n");
    EXPECT_EQ(Frame().GetStatusBar()->GetStatusText(0), "No file loaded...");
    EXPECT_EQ(Frame().GetStatusBar()->GetStatusText(1), "0 commands");
}

TEST(Window, LogShowsItsNewestLineEvenWhenScrolledUp)
{
    TempDir dir;
    // Adds 32 lines to the log: the opening line, 30 commands and the finishing line.
    Frame().LoadScript(dir.Write("long.ipt", ScriptWith(30, "a")));
    ASSERT_TRUE(YieldUntil([] { return BottomVisibleLine() >= LastLine() - 1; }));
    // As a user would, with the scroll bar: the cursor stays at the end.
    // GTK moves the view again while it still lays out the text.
    ASSERT_TRUE(YieldUntil([] {
        // The condition scrolls on each poll, not once, so a later move by GTK is undone before
        // the top line is tested.
        g_logWindow->SetScrollPos(wxVERTICAL, 0);
        return TopVisibleLine() == 0;
    }));

    Frame().LoadScript(dir.Write("longer.ipt", ScriptWith(30, "b")));
    EXPECT_TRUE(YieldUntil([] { return BottomVisibleLine() >= LastLine() - 1; }))
        << "bottom line " << BottomVisibleLine() << " of " << LastLine();
}

TEST(Window, IconInEveryRenderedSize)
{
    const wxIconBundle& icons = Frame().GetIcons();
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
    {
        // FALLBACK_NONE yields an invalid icon unless this exact size is in the bundle; with a
        // fallback, another size could be returned and hide a gap.
        const wxIcon icon = icons.GetIcon(wxSize(size, size), wxIconBundle::FALLBACK_NONE);
        EXPECT_TRUE(icon.IsOk()) << size;
    }
}

} // namespace
