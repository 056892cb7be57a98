// The window beyond its menus: a file dropped onto it, the log following its
// newest line, the window answering while a load runs, and the icon.
#include "AppIcons.h"
#include "DisplayText.h"
#include "GuiTest.h"
#include "TestFiles.h"
#include "TestHooks.h"

#include <gtest/gtest.h>

#include <wx/dnd.h>
#include <wx/iconbndl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <cctype>
#include <cstdio>
#include <fstream>
#ifdef __WXGTK__
#include <glib.h>
#endif

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace
{

// n trigger commands named after tag.
std::string ScriptWith(int n, const std::string& tag)
{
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
    wxArrayString files;
    for (const std::string& path : paths)
        files.push_back(path);
    return DropTarget().OnDropFiles(10, 10, files);
}

// The line of the log at y in its visible area.
long VisibleLineAt(int y)
{
    long pos = 0, column = 0, line = 0;
    LogControl()->HitTest(wxPoint(5, y), &pos);
    LogControl()->PositionToXY(pos, &column, &line);
    return line;
}

long TopVisibleLine()
{
    return VisibleLineAt(5);
}

long BottomVisibleLine()
{
    return VisibleLineAt(LogControl()->GetClientSize().y - 5);
}

long LastLine()
{
    long column = 0, line = 0;
    LogControl()->PositionToXY(LogControl()->GetLastPosition(), &column, &line);
    return line;
}

// GTK lays out and scrolls the text view a little at a time, animated.
template <typename Done>
bool YieldUntil(Done done)
{
    return ::YieldUntil(done, 200, 10);
}

TEST(Window, DroppedFileLoadsAsFileLoadDoes)
{
    TempDir dir;
    const std::string path = dir.Write("dropped.ipt", ScriptWith(3, "w"));
    const wxString before = LogText();

    EXPECT_TRUE(Drop({path}));

    EXPECT_EQ(LogText(), before +
                             ">> Quorrin opened successfully; Parsing file for script commands...\n"
                             "COMMAND>> CHATSTR \"w0\" == IF\n"
                             "COMMAND>> CHATSTR \"w1\" == IF\n"
                             "COMMAND>> CHATSTR \"w2\" == IF\n"
                             ">> Finished parsing;\n");
    EXPECT_EQ(StatusTexts(), std::make_pair(wxString("dropped.ipt"), wxString("3 commands")));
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
    EXPECT_EQ(StatusTexts(), std::make_pair(wxString("first.ipt"), wxString("1 commands")));
}

TEST(Window, DroppedFileThatCannotBeReadKeepsTheStatusBar)
{
    TempDir dir;
    const wxString before = LogText();
    Drop({dir / "missing.ipt"});
    EXPECT_EQ(LogText(), before + "ERROR>> Could not open file;\n");
    EXPECT_EQ(StatusTexts(), std::make_pair(wxString("No file loaded..."), wxString("0 commands")));
}

#ifndef _WIN32
// A file manager hands a drop over as a URI, the name's bytes escaped.
// (Windows' names are UTF-16: none is other bytes.)
TEST(Window, DropFromAFolderWhoseNameIsNoUtf8)
{
    TempDir dir;
    const std::string folder = dir / "\xff\xfe dir";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    const std::string path = folder + "/caf\xe9.ipt";
    std::ofstream(path, std::ios::binary) << ScriptWith(1, "w");
    std::string uri = "file://";
    for (const unsigned char c : path)
    {
        char escaped[4];
        std::snprintf(escaped, sizeof escaped, "%%%02X", c);
        uri += std::isalnum(c) || c == '/' || c == '.' ? std::string(1, char(c)) : escaped;
    }
    uri += "\r\n";
    wxFileDataObject data;
    ASSERT_TRUE(data.SetData(uri.size(), uri.data()));
    const wxString before = LogText();

    EXPECT_TRUE(DropTarget().OnDropFiles(10, 10, data.GetFilenames()));

    EXPECT_EQ(LogText(), before +
                             ">> Quorrin opened successfully; Parsing file for script commands...\n"
                             "COMMAND>> CHATSTR \"w0\" == IF\n"
                             ">> Finished parsing;\n");
    EXPECT_EQ(StatusTexts(), std::make_pair(wxString(L"caf\ufffd.ipt"), wxString("1 commands")));
    // The saved list names the script by its bytes.
    ASSERT_EQ(App().SaveCommandList(FileNameText(folder + "/list.txt")), 1);
    EXPECT_EQ(ReadBytes(folder + "/list.txt"),
              "CHATSTR Script Triggers/Commands for caf\xe9.ipt\n"
              "\textracted with Tolvern Quorrin Command Enumerator v1.0b\n\n"
              "COMMAND>> CHATSTR \"w0\" == IF\n");
}

#endif

TEST(Window, LogShowsItsNewestLineEvenWhenScrolledUp)
{
    TempDir dir;
    Frame().LoadScript(dir.Write("long.ipt", ScriptWith(30, "a")));
    ASSERT_TRUE(YieldUntil([] { return BottomVisibleLine() >= LastLine() - 1; }));
    // As a user would, with the scroll bar: the cursor stays at the end.
    // GTK moves the view again while it still lays out the text; Windows'
    // edit control moves its view only when told to show a place.
    ASSERT_TRUE(YieldUntil([] {
#ifdef __WXMSW__
        LogControl()->ShowPosition(0);
#else
        LogControl()->SetScrollPos(wxVERTICAL, 0);
#endif
        return TopVisibleLine() == 0;
    }));

    Frame().LoadScript(dir.Write("longer.ipt", ScriptWith(30, "b")));
    EXPECT_TRUE(YieldUntil([] { return BottomVisibleLine() >= LastLine() - 1; }))
        << "bottom line " << BottomVisibleLine() << " of " << LastLine();
}

#ifdef __WXGTK__
// Runs what at the event loop's next turn, as input waiting there would.
void AtNextTurn(std::function<void()> what)
{
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        new std::function<void()>(std::move(what)),
        [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

// A load lets the window handle input between its steps: what waits in the
// event loop when it starts has run by the time it ends.
class DuringALoad : public testing::Test
{
protected:
    TempDir m_dir;
    std::string m_script = m_dir.Write("first.ipt", ScriptWith(3, "a"));
    std::string m_report = ">> Quorrin opened successfully; Parsing file for script commands...\n"
                           "COMMAND>> CHATSTR \"a0\" == IF\n"
                           "COMMAND>> CHATSTR \"a1\" == IF\n"
                           "COMMAND>> CHATSTR \"a2\" == IF\n"
                           ">> Finished parsing;\n";
};

TEST_F(DuringALoad, MenusAnswerButLoadAndSaveWait)
{
    const wxString before = LogText();
    bool ran = false, loadEnabled = true, saveEnabled = true, exitEnabled = false;
    wxString logThen;
    AtNextTurn([&] {
        ran = true;
        loadEnabled = Frame().GetMenuBar()->IsEnabled(ID_LoadScript);
        saveEnabled = Frame().GetMenuBar()->IsEnabled(ID_SaveCommands);
        exitEnabled = Frame().GetMenuBar()->IsEnabled(ID_Quit);
        logThen = LogText();
        // Disabled, neither shows its dialog.
        Frame().ProcessCommand(ID_LoadScript);
        Frame().ProcessCommand(ID_SaveCommands);
    });

    Frame().LoadScript(m_script);

    ASSERT_TRUE(ran) << "the window answered nothing during the load";
    EXPECT_FALSE(loadEnabled);
    EXPECT_FALSE(saveEnabled);
    EXPECT_TRUE(exitEnabled);
    EXPECT_TRUE(logThen.StartsWith(before + ">> Quorrin opened successfully;"));
    EXPECT_FALSE(logThen.Contains(">> Finished parsing;"));
    EXPECT_EQ(LogText(), before + m_report);
    EXPECT_TRUE(Frame().GetMenuBar()->IsEnabled(ID_LoadScript));
    EXPECT_TRUE(Frame().GetMenuBar()->IsEnabled(ID_SaveCommands));
}

TEST_F(DuringALoad, DroppedFileLoadsAfterIt)
{
    const std::string second = m_dir.Write("second.ipt", ScriptWith(1, "b"));
    const wxString before = LogText();
    AtNextTurn([&second] { Drop({second}); });

    Frame().LoadScript(m_script);

    EXPECT_EQ(LogText(), before + m_report);
    EXPECT_EQ(StatusTexts(), std::make_pair(wxString("first.ipt"), wxString("3 commands")));
    EXPECT_TRUE(YieldUntil([] { return StatusTexts().first == "second.ipt"; }));
    EXPECT_EQ(LogText(), before + m_report +
                             ">> Quorrin opened successfully; Parsing file for script commands...\n"
                             "COMMAND>> CHATSTR \"b0\" == IF\n"
                             ">> Finished parsing;\n");
}

// Closing the window while a load runs, as a way of the user's would.
class ClosedDuringALoad : public DuringALoad, public testing::WithParamInterface<const char*>
{
};

TEST_P(ClosedDuringALoad, StopsItAndCloses)
{
    const std::string way = GetParam();
    AtNextTurn([way] {
        if (way == "Exit")
            Frame().ProcessCommand(ID_Quit);
        else
            Frame().Close(); // as the close box does: it may be refused
    });
    wxWeakRef<wxWindow> frame(&Frame());

    Frame().LoadScript(m_script);

    EXPECT_TRUE(State().GetFileName().empty()) << "a stopped load changes nothing";
    EXPECT_TRUE(State().GetCommandList().empty());
    EXPECT_TRUE(YieldUntil([&frame] { return !frame; }));
}

INSTANTIATE_TEST_SUITE_P(Ways, ClosedDuringALoad, testing::Values("Exit", "CloseBox"));

// The script is read off the GUI thread: a read held up does not hold up the
// window, and Exit closes it without waiting for the read.
TEST_F(DuringALoad, ExitWhileTheScriptIsStillReadClosesAtOnce)
{
    struct Read
    {
        std::atomic<bool> held{false};
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
    };
    // The observer may still run once the test is over.
    const auto read = std::make_shared<Read>();
    quorrin::testhooks::SetObserver([read](std::string_view point) {
        if (point == quorrin::testhooks::kReadSized)
        {
            read->held = true;
            read->released.wait_for(std::chrono::seconds(20));
            read->held = false;
        }
        return false;
    });
    bool exitWhileHeld = false;
    AtNextTurn([&exitWhileHeld, read] {
        exitWhileHeld = ::YieldUntil([&read] { return read->held.load(); }, 500, 10) && read->held;
        Frame().ProcessCommand(ID_Quit);
    });
    wxWeakRef<wxWindow> frame(&Frame());

    Frame().LoadScript(m_script);

    EXPECT_TRUE(exitWhileHeld);
    EXPECT_TRUE(read->held) << "the load waited for the read";
    EXPECT_TRUE(State().GetFileName().empty()) << "a stopped load changes nothing";
    EXPECT_TRUE(YieldUntil([&frame] { return !frame; }));
    read->release.set_value();
}

#endif

// Drags the file from the status bar to the point at within onto, with the
// pointer, through GTK's own drag and drop; the drag's own loop runs until
// the button is let go.
wxDragResult DragFile(const std::string& path, wxWindow* onto, const wxPoint& at)
{
    wxWindow* source = Frame().GetStatusBar();
    const wxPoint from = source->GetScreenRect().GetTopLeft() + wxPoint(20, 5);
    const wxPoint to = onto->GetScreenRect().GetTopLeft() + at;
    wxDragResult result = wxDragError;
    const auto startDrag = [&](wxMouseEvent&) {
        wxFileDataObject data;
        data.AddFile(path);
        wxDropSource drag(data, source);
        result = drag.DoDragDrop(wxDrag_CopyOnly);
    };
    source->Bind(wxEVT_LEFT_DOWN, startDrag);

    wxUIActionSimulator pointer;
    pointer.MouseMove(from);
    YieldUntil([from] { return wxGetMousePosition() == from; });
    const int steps = 10;
    int step = 0;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        ++step;
        if (step <= steps)
            pointer.MouseMove(from + (to - from) * step / steps);
        else if (step == steps + 3)
            pointer.MouseUp();
    });
    timer.Start(40);
    pointer.MouseDown();
    YieldUntil([&step] { return step > steps + 3; });
    timer.Stop();
    source->Unbind(wxEVT_LEFT_DOWN, startDrag);
    return result;
}

// A file manager's drop lands wherever the pointer is: GTK's text views take
// none of their own, so each must hand it on. Moves the shared pointer, so
// tests/CMakeLists.txt runs it alone.
TEST(DragAndDrop, FileDroppedAnywhereOnTheWindowLoads)
{
    TempDir dir;
    struct Case
    {
        const char* name;
        wxWindow* onto;
        wxPoint at;
    };
    const Case cases[] = {{"log", LogControl(), {60, 20}},
                          {"input", InputControl(), {60, 10}},
                          {"panel between them", LogControl()->GetParent(), {100, 175}}};
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string name = "dragged" + std::to_string(++n) + ".ipt";
        const std::string path = dir.Write(name, ScriptWith(n, "d"));
        const wxString before = LogText();

        EXPECT_EQ(DragFile(path, c.onto, c.at), wxDragCopy);

        EXPECT_TRUE(LogText().StartsWith(before + ">> Quorrin opened successfully;"));
        EXPECT_EQ(Frame().GetStatusBar()->GetStatusText(0), name);
        EXPECT_TRUE(InputControl()->GetValue().empty());
    }
}

TEST(Window, IconInEveryRenderedSize)
{
    const wxIconBundle& icons = Frame().GetIcons();
    for (int size : AppIconSizes())
    {
        const wxIcon icon = icons.GetIcon(wxSize(size, size), wxIconBundle::FALLBACK_NONE);
        EXPECT_TRUE(icon.IsOk()) << size;
    }
}

} // namespace
