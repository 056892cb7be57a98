// A "COMMAND>> " line opens its script at its line in an editor: the
// command QUORRIN_EDITOR names, split as a shell splits words but run
// without one; the editors known to take a line; Enter and a double-click
// (given through the X server, so OpenInEditorInput.* runs alone) on the
// lines of two loads, a recording program as the editor.
#include "OpenInEditor.h"
#include "EditorCommand.h"
#include "GuiTest.h"
#include "RunProgram.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Copies each wxString out as UTF-8, so that a command can be compared with, and printed beside, a
// plain vector of std::string.
std::vector<std::string> Words(const wxArrayString& command)
{
    std::vector<std::string> words;
    for (const wxString& word : command)
        words.push_back(word.utf8_string());
    return words;
}

// A template without %f gets the script added as its last word: "vim" becomes vim and the script.
// Fields may stand inside a word ("%f:%l" gives the script, a colon and 12), and %% gives one
// percent sign. An empty or blank template gives an empty command.
TEST(EditorCommand, TemplatesAreSplitAsAShellSplitsWordsWithTheFieldsPutIn)
{
    struct Case
    {
        const char* pattern;
        std::vector<std::string> command;
    };
    // The space in the folder's name shows that a path put in for %f is not split again: it stays
    // one word.
    const std::string script = "/home/a b/quorrin.ipt";
    const Case cases[] = {
        {"gedit +%l %f", {"gedit", "+12", script}},
        {"code -g %f:%l", {"code", "-g", script + ":12"}},
        {"vim", {"vim", script}},
        {"'/opt/my editor/ed' --at=\"%l\" -- %f", {"/opt/my editor/ed", "--at=12", "--", script}},
        {"ed a\\ b 100%% %f", {"ed", "a b", "100%", script}},
        {"ed $(touch x) `id` ; %f | cat", {"ed", "$(touch", "x)", "`id`", ";", script, "|", "cat"}},
        {"", {}},
        {"   ", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(Words(CommandFromTemplate(c.pattern, wxString::FromUTF8(script), 12)), c.command);
    }
}

// The program is known by the last part of its path, yet the command keeps the path as given. A
// program not known to take a line, such as xdg-open, gives an empty command.
TEST(EditorCommand, KnownEditorsGetTheLineTheirWay)
{
    struct Case
    {
        const char* program;
        std::vector<std::string> command;
    };
    const std::string s = "/s/q.ipt";
    const Case cases[] = {
        {"gedit", {"gedit", "+7", s}},
        {"/usr/bin/gnome-text-editor", {"/usr/bin/gnome-text-editor", "+7", s}},
        {"kate", {"kate", "--line", "7", s}},
        {"mousepad", {"mousepad", "--line", "7", s}},
        {"/usr/share/code/code", {"/usr/share/code/code", "-g", s + ":7"}},
        {"notepad++.exe", {"notepad++.exe", "-n7", s}},
        {"xdg-open", {}},
        {"flatpak", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.program);
        EXPECT_EQ(Words(CommandForKnownEditor(c.program, s, 7)), c.command);
    }
}

// A program that writes its arguments, a line each, to the file its first
// names, as an editor the window starts.
class RecordingEditor
{
public:
    RecordingEditor()
    {
        // The first argument is shifted off as the record's path, and the others are written to a
        // ".part" file that is then renamed. Take() waits only for the record to exist, so writing
        // to it directly could let a half-written one be read.
        m_program = m_dir.Write("editor", "#!/bin/sh\nout=$1\nshift\n"
                                          "printf '%s\\n' \"$@\" > \"$out.part\"\n"
                                          "mv \"$out.part\" \"$out\"\n");
        ::chmod(m_program.c_str(), 0755);
        m_record = m_dir / "record";
    }
    // The variable belongs to the whole process; left set, it would choose the editor in later
    // tests too.
    ~RecordingEditor() { ::unsetenv("QUORRIN_EDITOR"); }

    // rest follows in template syntax, so Use("--line %l %f") records "--line", the line and the
    // script. The single quotes keep each path one word, which holds as long as neither contains a
    // single quote.
    void Use(const std::string& rest)
    {
        ::setenv("QUORRIN_EDITOR", ("'" + m_program + "' '" + m_record + "' " + rest).c_str(), 1);
    }
    // What it was given, once it has run; empty if it does not run.
    std::string Take(int waitMs = 5000)
    {
        // Polls in steps of 10 ms, yielding to the event loop between them: 5000 ms makes 500
        // rounds. A timeout is not reported here; it shows as an empty result.
        YieldUntil([this] { return std::filesystem::exists(m_record); }, waitMs / 10, 10);
        const std::string got = ReadBytes(m_record);
        // Without this the next Take() would find the old record at once and return it as the new
        // run's.
        std::filesystem::remove(m_record);
        return got;
    }
    const TempDir& Dir() const { return m_dir; }

private:
    TempDir m_dir;
    std::string m_program;
    std::string m_record;
};

// Completes a script that breaks off after IF. Its newline counts when working out the line of
// whatever follows.
const std::string kMsg = " { \"hi\" LOCALMSG }\n";

TEST(OpenInEditor, RunsNoShellAndReportsAnEditorThatDoesNotStart)
{
    RecordingEditor editor;
    const std::string script = editor.Dir().Write("a;b $x.ipt", "\n\nCHATSTR \"a\" == IF" + kMsg);
    Frame().LoadScript(script);
    // The log ends with the command, ">> Finished parsing;" and the empty line after the last
    // newline, so the command is third from the end.
    const int line = LogControl()->GetLineCount() - 3;
    const std::optional<CommandPlaces::Place> place = LogControl()->GetCommandMargin().Places().At(
        line);
    ASSERT_TRUE(place);
    EXPECT_EQ(place->line, 3u);

    // Inside double quotes a shell would still run the substitution; here it must reach the editor
    // as literal text, and no file may appear in the working directory.
    editor.Use("\"$(touch pwned)\" %f:%l");
    EXPECT_TRUE(OpenInEditor(*place, *LogControl()));
    EXPECT_EQ(editor.Take(), "$(touch pwned)\n" + script + ":3\n");
    EXPECT_FALSE(std::filesystem::exists("pwned"));

    const wxString before = LogText();
    const auto state = StatusTexts();
    ::setenv("QUORRIN_EDITOR", "/no/such/editor %f", 1);
    EXPECT_FALSE(OpenInEditor(*place, *LogControl()));
    EXPECT_EQ(LogText(), before + "ERROR>> Could not start the editor (/no/such/editor);\n");
    EXPECT_EQ(StatusTexts(), state);
    EXPECT_TRUE(TakeToolkitMessages().empty());
}

// Without QUORRIN_EDITOR: the desktop's default application for the
// script's type, here a desktop entry of a "gedit" that records what it is
// given (in a child with a desktop of its own: GIO reads it once).
TEST(OpenInEditor, DefaultApplicationGetsTheLineWhereItsCommandLineTakesOne)
{
    const TempDir desktop;
    std::filesystem::create_directories(desktop.Path() / "bin");
    std::filesystem::create_directories(desktop.Path() / "data" / "applications");
    std::filesystem::create_directories(desktop.Path() / "config");
    // The name matters: being called gedit is what earns the "+4" form. The record is written
    // beside the program as "$0.record", the path handed on below in QUORRIN_TEST_RECORD.
    const std::string gedit = desktop.Write("bin/gedit",
                                            "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.part\"\n"
                                            "mv \"$0.part\" \"$0.record\"\n");
    ::chmod(gedit.c_str(), 0755);
    desktop.Write("data/applications/test-gedit.desktop",
                  "[Desktop Entry]\nType=Application\nName=Text Editor\nExec=" + gedit +
                      " %U\nMimeType=text/plain;\n");
    desktop.Write("config/mimeapps.list",
                  "[Default Applications]\ntext/plain=test-gedit.desktop\n");
    const std::string root = desktop.Path().string();
    // Runs this same test binary again with only the disabled test chosen. The environment is set
    // in the child alone, and the alarm ends a child that hangs.
    const ProgramResult run = RunProgram(
        "/proc/self/exe", {"--gtest_filter=DefaultEditor.*", "--gtest_also_run_disabled_tests"},
        [&root] {
            ::alarm(60);
            ::setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
            ::setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
            ::unsetenv("QUORRIN_EDITOR");
            ::setenv("QUORRIN_TEST_RECORD", (root + "/bin/gedit.record").c_str(), 1);
        });
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    // Exit code 0 alone proves little, since a skipped test or a filter that matches nothing also
    // gives it.
    EXPECT_NE(run.out.find("[  PASSED  ] 1 test"), std::string::npos) << run.out;
}

// What DefaultApplicationGetsTheLine... runs.
TEST(DefaultEditor, DISABLED_OpensAtTheLine)
{
    const char* record = std::getenv("QUORRIN_TEST_RECORD");
    if (!record)
        GTEST_SKIP() << "run by OpenInEditor.DefaultApplicationGetsTheLine...";
    TempDir dir;
    const std::string script = dir.Write("plain.ipt", "\n\n\nCHATSTR \"a\" == IF" + kMsg);
    Frame().LoadScript(script);
    const std::optional<CommandPlaces::Place> place = LogControl()->GetCommandMargin().Places().At(
        LogControl()->GetLineCount() - 3);
    ASSERT_TRUE(place);
    ASSERT_TRUE(OpenInEditor(*place, *LogControl()));
    YieldUntil([record] { return std::filesystem::exists(record); }, 500, 10);
    EXPECT_EQ(ReadBytes(record), "+4\n" + script + "\n");
}

// Where a log line is on the screen: inside its text, after "COMMAND".
wxPoint OnScreen(int line)
{
    // Leaves one line above the wanted one where there is one; the yield lets the scroll take
    // effect before positions are turned into pixels.
    LogControl()->ScrollToLine(std::max(0, line - 1));
    wxYield();
    const wxPoint at = LogControl()->PointFromPosition(LogControl()->PositionFromLine(line) + 3);
    return LogControl()->ClientToScreen(at + wxPoint(2, LogControl()->TextHeight(line) / 2));
}

TEST(OpenInEditorInput, EnterAndDoubleClickOpenTheLinesScriptAtItsLine)
{
    RecordingEditor editor;
    editor.Use("--line %l %f");
    const std::string first = editor.Dir().Write("first.ipt", "CHATSTR \"a\" == IF" + kMsg);
    const std::string second = editor.Dir().Write(
        "second.ipt", "\r\n\r\nCHATSTR \"b\" == IF" + kMsg + "\nCHATSTR \"c\" ==\nIF" + kMsg);
    Frame().LoadScript(first);
    const int firstLine = LogControl()->GetLineCount() - 3;
    Frame().LoadScript(second);
    // Two commands were listed this time, so the first is fourth from the end. firstLine stays
    // valid because the second load only appends to the log.
    const int secondLine = LogControl()->GetLineCount() - 4;

    wxUIActionSimulator input;
    struct Case
    {
        const char* how;
        int line;
        std::string given; // empty: nothing runs
    };
    // Both loads are in the log by now, and the cases alternate between them, so a line that
    // opened the latest script instead of its own would fail.
    const Case cases[] = {
        {"enter", firstLine, "--line\n1\n" + first + "\n"},
        {"double-click", secondLine + 1, "--line\n5\n" + second + "\n"},
        {"enter", secondLine, "--line\n3\n" + second + "\n"},
        {"double-click", firstLine, "--line\n1\n" + first + "\n"},
        {"enter", secondLine + 2, ""}, // ">> Finished parsing;"
        {"double-click", 0, ""},       // the greeting
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.how << " on line " << c.line);
        const wxPoint at = OnScreen(c.line);
        input.MouseMove(at);
        // The X server moves the pointer in its own time; a click sent too early could land on the
        // previous case's line.
        YieldUntil([at] { return wxGetMousePosition() == at; }, 500, 2);
        if (std::string(c.how) == "enter")
        {
            input.MouseClick();
            // Enter acts on the caret's line, so the click must have moved the caret before the
            // key is sent.
            YieldUntil([&c] { return LogControl()->GetCurrentLine() == c.line; }, 500, 2);
            input.Char(WXK_RETURN);
        }
        else
            input.MouseDblClick();
        // Where nothing should run the wait always lasts its full length, so it is cut to 500 ms.
        EXPECT_EQ(editor.Take(c.given.empty() ? 500 : 5000), c.given);
    }
    EXPECT_TRUE(TakeToolkitMessages().empty());
}

} // namespace
