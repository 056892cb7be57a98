// The menu commands through the real frame, their dialogs answered by the
// toolkit's test hooks, and the accelerators through simulated keys.
#include "ChosenPath.h"
#include "DisplayText.h"
#include "GuiTest.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>
#include <wx/uiaction.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

#include <filesystem>
#include <fstream>
#include <functional>
#include <utility>
#include <vector>

namespace
{

// n trigger commands; the last CHATSTR has no MSG after it and is no command.
std::string ScriptWith(int n)
{
    // The CHATSTR on a line finds its MSG in the reply on the line after it, so the closing "bye"
    // line completes the last of the n commands and stays incomplete itself. ScriptWith(2) gives
    // word0 (completed by "reply 1"), word1 (completed by "bye") and bye, which nothing completes:
    // two commands. ScriptWith(0) leaves the bye line alone and so counts none.
    std::string script = "ON OUTCHAT {\n";
    for (int i = 0; i < n; ++i)
        script += "  { \"reply " + std::to_string(i) + "\" LOCALMSG } CHATSTR \"word" +
                  std::to_string(i) + "\" == IF\n";
    return script + "  { \"bye\" LOCALMSG } CHATSTR \"bye\" == IF\n}\n";
}

// The line for ScriptWith's command number i, in the form shared by the log and the saved list:
// the text from CHATSTR to IF behind its prefix.
std::string CommandLine(int i)
{
    return "COMMAND>> CHATSTR \"word" + std::to_string(i) + "\" == IF\n";
}

// What the handler asked its file dialog for.
struct FileDialogSeen
{
    // Stays false when no dialog came up, so a test can tell that from a dialog with empty fields.
    bool shown = false;
    wxWindow* parent = nullptr;
    wxString message, directory, filename, wildcard;
    // What each filter offers of a few names: "LABEL: NAME...".
    std::vector<std::string> offered;
    long style = 0;
    // Starts at -1 so that the expected 0 can only come from a dialog.
    int filterIndex = -1;
};

// Windows' dialogs ignore the case of names; GTK's filters are asked.
std::vector<std::string> Offered(wxFileDialog& dialog)
{
    // Stays empty without GTK; there the tests compare the wildcard string instead.
    std::vector<std::string> offered;
#ifdef __WXGTK__
    // The caller owns the list's nodes but not the filters in them, which is why g_slist_free
    // below releases the list alone.
    GSList* filters = gtk_file_chooser_list_filters(GTK_FILE_CHOOSER(dialog.GetHandle()));
    for (GSList* item = filters; item; item = item->next)
    {
        auto* filter = static_cast<GtkFileFilter*>(item->data);
        std::string line = std::string(gtk_file_filter_get_name(filter)) + ":";
        for (const char* name :
             {"quorrin.ipt", "UPPER.IPT", "Mixed.Ipt", "list.txt", "LIST.TXT", "other.ipx"})
        {
            GtkFileFilterInfo info{};
            // Tells the filter which fields of info are filled in; the others stay zero.
            info.contains = GTK_FILE_FILTER_DISPLAY_NAME;
            info.display_name = name;
            if (gtk_file_filter_filter(filter, &info))
                line += std::string(" ") + name;
        }
        offered.push_back(line);
    }
    g_slist_free(filters);
#else
    static_cast<void>(dialog);
#endif
    return offered;
}

// Answers a file dialog with path, or cancels it when path is empty; then
// runs, just before the dialog returns, whatever the test wants to happen
// between the choice and the operation. GTK hands a set path to its chooser
// only at a later turn of the event loop, and wants that turn taken before
// the dialog goes.
class AnswerFileDialog : public wxExpectModalBase<wxFileDialog, AnswerFileDialog>
{
public:
    // The struct seen is kept as a pointer, so OnInvoked can fill it although it is const, and
    // copies of the answer report to the same place. It must outlive the dialog.
    AnswerFileDialog(FileDialogSeen& seen, const wxString& path,
                     std::function<void()> beforeOk = nullptr)
        : m_seen(&seen),
          m_path(path),
          m_beforeOk(std::move(beforeOk))
    {
    }

    // Answers OK once the dialog offers path of its own accord (its folder
    // and its default name): the toolkit's SetPath hands GTK a path as
    // UTF-8, so only that way can a test choose a path that is no UTF-8.
    static AnswerFileDialog AsOffered(FileDialogSeen& seen, const wxString& path)
    {
        // The path is still stored, as OnInvoked needs it to know when the chooser has caught up;
        // only the SetPath call is dropped.
        AnswerFileDialog answer(seen, path);
        answer.m_setPath = false;
        return answer;
    }

protected:
    // Runs in place of the modal loop, and what it returns is what the handler gets from
    // ShowModal.
    int OnInvoked(wxFileDialog* dialog) const override
    {
        // Everything is recorded before the answer, because SetPath below would replace the folder
        // and name the handler asked for. A save answered with list.txt is thus still seen to have
        // offered quorrin_commands.txt.
        m_seen->shown = true;
        m_seen->parent = dialog->GetParent();
        m_seen->message = dialog->GetMessage();
        m_seen->directory = dialog->GetDirectory();
        m_seen->filename = dialog->GetFilename();
        m_seen->wildcard = dialog->GetWildcard();
        m_seen->offered = Offered(*dialog);
        m_seen->style = dialog->GetWindowStyle();
        m_seen->filterIndex = dialog->GetFilterIndex();
        if (m_path.empty())
        {
            // This branch returns before the wait below, so it takes its turn of the event loop
            // here.
            wxYield();
            return wxID_CANCEL;
        }
        if (m_setPath)
            dialog->SetPath(m_path);
        ::YieldUntil([&] { return ChosenPath(*dialog) == m_path; }, 100, 2);
        // The wait's own result is dropped; this check reports a path that never arrived. It has
        // to be an EXPECT, since ASSERT needs a function returning void, so the dialog goes on to
        // answer OK even after a mismatch.
        EXPECT_EQ(ChosenPath(*dialog), m_path) << "the chooser never took the path";
        // Runs only after the wait for the path, so a file that the chooser needs can be removed
        // here without spoiling the choice.
        if (m_beforeOk)
            m_beforeOk();
        return wxID_OK;
    }

private:
    FileDialogSeen* m_seen;
    wxString m_path;
    std::function<void()> m_beforeOk;
    bool m_setPath = true;
};

// The message box's counterpart of FileDialogSeen, filled by AnswerMessageBox and checked by
// ExpectAboutBox.
struct MessageBoxSeen
{
    bool shown = false;
    wxWindow* parent = nullptr;
    wxString message, caption;
    long style = 0;
};

// Records what the box shows and closes it with OK; as with AnswerFileDialog, the struct passed in
// must outlive the box.
class AnswerMessageBox : public wxExpectModalBase<wxMessageDialog, AnswerMessageBox>
{
public:
    explicit AnswerMessageBox(MessageBoxSeen& seen) : m_seen(&seen) {}

protected:
    int OnInvoked(wxMessageDialog* dialog) const override
    {
        m_seen->shown = true;
        m_seen->parent = dialog->GetParent();
        m_seen->message = dialog->GetMessage();
        m_seen->caption = dialog->GetTitle();
        m_seen->style = dialog->GetMessageDialogStyle();
        return wxID_OK;
    }

private:
    MessageBoxSeen* m_seen;
};

// Runs the menu command's handler, with any dialog it opens, before returning. A test can
// therefore check the log and the state straight after the call without waiting.
void Choose(int id)
{
    Frame().ProcessCommand(id);
}

// Simulated input events arrive at a later turn of the event loop.
template <typename Done>
bool YieldUntil(Done done)
{
    // Returns whether done came to hold. The leading :: is needed: inside this namespace the plain
    // name finds this one-argument template, which hides the global function.
    return ::YieldUntil(done, 500, 2);
}

class MenuCommands : public testing::Test
{
protected:
    // The program's working folder, which must never be where a file is
    // looked for or written.
    const std::filesystem::path m_cwd = std::filesystem::current_path();
    // New for each test, as is the whole fixture, so files written by one test are not found by
    // the next.
    TempDir m_dir;
};

// The three counts pin the plain wording "1 commands" and the separate closing line for a script
// without commands.
TEST_F(MenuCommands, LoadScansTheChosenFileAndShowsNameAndCount)
{
    struct Case
    {
        int commands;
        const char* countText;
    };
    for (const Case& c : {Case{5, "5 commands"}, Case{1, "1 commands"}, Case{0, "0 commands"}})
    {
        SCOPED_TRACE(c.countText);
        const std::string name = "script" + std::to_string(c.commands) + ".ipt";
        const std::string path = m_dir.Write(name, ScriptWith(c.commands));
        // With no file of that name in the working folder, a load that succeeds must have used the
        // full path and not just the name.
        ASSERT_FALSE(std::filesystem::exists(m_cwd / name));
        // The log grows from one case to the next, so each case compares only what follows this
        // text.
        const wxString before = LogText();

        FileDialogSeen seen;
        wxTEST_DIALOG(Choose(ID_LoadScript), AnswerFileDialog(seen, path));

        ASSERT_TRUE(seen.shown);
        EXPECT_EQ(seen.parent, &Frame());
        EXPECT_EQ(seen.message, "Select your quorrin");
#ifdef __WXGTK__
        EXPECT_EQ(seen.offered, (std::vector<std::string>{
                                    "Iptscrae files (*.ipt): quorrin.ipt UPPER.IPT Mixed.Ipt",
                                    "Text files (*.txt): list.txt LIST.TXT"}));
#else
        EXPECT_EQ(seen.wildcard, "Iptscrae files (*.ipt)|*.ipt|Text files (*.txt)|*.txt");
#endif
        EXPECT_EQ(seen.filterIndex, 0);
        EXPECT_TRUE(seen.style & wxFD_OPEN);
        EXPECT_FALSE(seen.style & wxFD_SAVE);

        // The expected log is built in the order of the work: the opening line, one line per
        // command, then a closing line that depends on whether there were any.
        std::string expected =
            ">> Quorrin opened successfully; Parsing file for script commands...\n";
        for (int i = 0; i < c.commands; ++i)
            expected += CommandLine(i);
        expected += c.commands ? ">> Finished parsing;\n"
                               : ">> Finished parsing; No commands DIRECTLY using CHATSTR found;\n";
        EXPECT_EQ(LogText(), before + expected);
        EXPECT_EQ(StatusTexts(), std::make_pair(wxString(name), wxString(c.countText)));
        EXPECT_EQ(State().GetFileName(), name);
    }
    EXPECT_TRUE(TakeToolkitMessages().empty());
}

TEST_F(MenuCommands, LoadOfAMissingFileKeepsTheStatusBar)
{
    // The first load sets up a state worth keeping. Its two commands differ from the one in
    // gone.ipt, so taking anything over from the second file would show in the count.
    const std::string path = m_dir.Write("good.ipt", ScriptWith(2));
    FileDialogSeen seen;
    wxTEST_DIALOG(Choose(ID_LoadScript), AnswerFileDialog(seen, path));
    const auto status = StatusTexts();
    ASSERT_EQ(status.second, "2 commands");
    const wxString before = LogText();

    // GTK's open chooser takes only a file that exists; it goes right after.
    const std::string gone = m_dir.Write("gone.ipt", ScriptWith(1));
    // The file goes between the choice and the load, so the handler gets a path that was valid
    // when chosen and fails on opening it.
    wxTEST_DIALOG(Choose(ID_LoadScript),
                  AnswerFileDialog(seen, gone, [&gone] { std::filesystem::remove(gone); }));

    // The error line stands alone: the "opened successfully" line must not come before it.
    EXPECT_EQ(LogText(), before + "ERROR>> Could not open file;\n");
    EXPECT_EQ(StatusTexts(), status);
    EXPECT_EQ(State().GetFileName(), "good.ipt");
    EXPECT_EQ(State().GetCommandCount(), 2);
}

TEST_F(MenuCommands, CancelledDialogsChangeNothing)
{
    const std::string path = m_dir.Write("good.ipt", ScriptWith(2));
    FileDialogSeen seen;
    wxTEST_DIALOG(Choose(ID_LoadScript), AnswerFileDialog(seen, path));
    const wxString log = LogText();
    const auto status = StatusTexts();
    const std::string list = State().GetCommandList();

    // Both commands start from the same loaded state, so the values taken above serve for each of
    // them.
    for (int id : {ID_LoadScript, ID_SaveCommands})
    {
        SCOPED_TRACE(id);
        FileDialogSeen cancelled;
        // The empty path makes AnswerFileDialog cancel.
        wxTEST_DIALOG(Choose(id), AnswerFileDialog(cancelled, ""));
        EXPECT_TRUE(cancelled.shown);
        EXPECT_EQ(LogText(), log);
        EXPECT_EQ(StatusTexts(), status);
        EXPECT_EQ(State().GetFileName(), "good.ipt");
        EXPECT_EQ(State().GetCommandList(), list);
        EXPECT_EQ(State().GetCommandCount(), 2);
    }
    // good.ipt is the one entry, so the cancelled save left nothing in the test's folder; the
    // check after it looks for the default name in the working folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir.Path()),
                            std::filesystem::directory_iterator()),
              1);
    EXPECT_FALSE(std::filesystem::exists(m_cwd / "quorrin_commands.txt"));
}

TEST_F(MenuCommands, SaveWritesTheListToTheChosenFile)
{
    const std::string script = m_dir.Write("mine.ipt", ScriptWith(2));
    FileDialogSeen loadSeen;
    wxTEST_DIALOG(Choose(ID_LoadScript), AnswerFileDialog(loadSeen, script));
    const auto status = StatusTexts();
    const wxString before = LogText();

    FileDialogSeen seen;
    // Differs from the default name, so a handler that ignored the choice and wrote to its default
    // would be caught.
    const std::string target = m_dir / "list.txt";
    wxTEST_DIALOG(Choose(ID_SaveCommands), AnswerFileDialog(seen, target));

    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.parent, &Frame());
    EXPECT_EQ(seen.message, "Save command list");
    EXPECT_EQ(seen.filename, "quorrin_commands.txt");
#ifdef __WXGTK__
    EXPECT_EQ(seen.offered, std::vector<std::string>{"Text files (*.txt): list.txt LIST.TXT"});
#else
    EXPECT_EQ(seen.wildcard, "Text files (*.txt)|*.txt");
#endif
    EXPECT_TRUE(seen.style & wxFD_SAVE);
    EXPECT_TRUE(seen.style & wxFD_OVERWRITE_PROMPT);

    // The header names the script without its folder, and the command lines match those in the
    // log.
    EXPECT_EQ(ReadBytes(target),
              AsWritten("CHATSTR Script Triggers/Commands for mine.ipt\n"
                        "\textracted with Tolvern Quorrin Command Enumerator v1.0b\n"
                        "\n" +
                        CommandLine(0) + CommandLine(1)));
    EXPECT_FALSE(std::filesystem::exists(m_cwd / "list.txt"));
    EXPECT_EQ(LogText(), before + ">> Command list saved;\n");
    // Saving leaves the status bar on the loaded script; it does not switch to the saved file's
    // name.
    EXPECT_EQ(StatusTexts(), status);
    EXPECT_TRUE(TakeToolkitMessages().empty());
}

// Relies on a state in which nothing has been loaded: the file name is empty, so the header's
// first line ends right after "for ", and the list adds no lines.
TEST_F(MenuCommands, SaveBeforeAnyLoadWritesOnlyTheHeader)
{
    const std::string target = m_dir / "empty.txt";
    FileDialogSeen seen;
    wxTEST_DIALOG(Choose(ID_SaveCommands), AnswerFileDialog(seen, target));
    EXPECT_EQ(ReadBytes(target),
              AsWritten("CHATSTR Script Triggers/Commands for \n"
                        "\textracted with Tolvern Quorrin Command Enumerator v1.0b\n\n"));
    EXPECT_EQ(StatusTexts(), std::make_pair(wxString("No file loaded..."), wxString("0 commands")));
}

// Makes folder the working folder while it lives.
class WorkingFolder
{
public:
    // m_earlier is initialised before this body runs, so it holds the folder that was current
    // before the change. If the change throws, the destructor does not run and there is nothing to
    // put back.
    explicit WorkingFolder(const std::filesystem::path& folder)
    {
        std::filesystem::current_path(folder);
    }
    ~WorkingFolder() { std::filesystem::current_path(m_earlier); }
    // A copy would put the earlier folder back a second time, at the end of its own life, so
    // copying is ruled out.
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

private:
    const std::filesystem::path m_earlier = std::filesystem::current_path();
};

#ifndef _WIN32
// File names are bytes: in a folder whose name is no UTF-8 a script loads
// and a list saves through the dialogs, which open in the working folder.
// (Windows' names are UTF-16: none is other bytes.)
TEST_F(MenuCommands, FolderWhoseNameIsNoUtf8)
{
    // The bytes 0xff and 0xfe occur nowhere in valid UTF-8. The space after them also ends the
    // second escape; without it the "d" of "dir" would be read as another hex digit.
    const std::string folder = m_dir / "\xff\xfe dir";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    // The names of script and target must be those the dialogs offer by themselves, since
    // AsOffered sets no path and merely waits for it to appear.
    const std::string script = folder + "/quorrin.ipt";
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before the load.
    std::ofstream(script, std::ios::binary) << ScriptWith(2);
    const std::string target = folder + "/quorrin_commands.txt";
    const wxString before = LogText();
    {
        // Must be in force before the dialogs open, as they take their folder from it. The end of
        // the block puts the earlier folder back before the checks.
        const WorkingFolder inFolder(folder);
        FileDialogSeen seen;
        wxTEST_DIALOG(Choose(ID_LoadScript),
                      AnswerFileDialog::AsOffered(seen, FileNameText(script)));
        wxTEST_DIALOG(Choose(ID_SaveCommands),
                      AnswerFileDialog::AsOffered(seen, FileNameText(target)));
    }

    EXPECT_EQ(LogText(),
              before + ">> Quorrin opened successfully; Parsing file for script commands...\n" +
                  CommandLine(0) + CommandLine(1) + ">> Finished parsing;\n" +
                  ">> Command list saved;\n");
    EXPECT_EQ(StatusTexts(), std::make_pair(wxString("quorrin.ipt"), wxString("2 commands")));
    EXPECT_EQ(ReadBytes(target), "CHATSTR Script Triggers/Commands for quorrin.ipt\n"
                                 "\textracted with Tolvern Quorrin Command Enumerator v1.0b\n"
                                 "\n" +
                                     CommandLine(0) + CommandLine(1));
    EXPECT_TRUE(TakeToolkitMessages().empty());
}
#endif

// Watches the log control while the commands run: each text event notes whether the busy cursor
// was on at that moment.
TEST_F(MenuCommands, LoadAndSaveReportUnderTheBusyCursor)
{
    const std::string script = m_dir.Write("busy.ipt", ScriptWith(2));
    std::vector<bool> busyAtAppend;
    const auto record = [&busyAtAppend](wxCommandEvent& event) {
        busyAtAppend.push_back(wxIsBusy());
        // Lets other handlers of the event run as they would without the test.
        event.Skip();
    };
    LogControl()->Bind(wxEVT_TEXT, record);
    FileDialogSeen seen;
    wxTEST_DIALOG(Choose(ID_LoadScript), AnswerFileDialog(seen, script));
    // Marks where the load's entries end, so the save can be shown to have added its own.
    const std::size_t loadAppends = busyAtAppend.size();
    const bool busyAfterLoad = wxIsBusy();
    wxTEST_DIALOG(Choose(ID_SaveCommands), AnswerFileDialog(seen, m_dir / "list.txt"));
    // Unbind finds a handler by the functor object it was bound with, so it needs record itself
    // and not an equal lambda. It must go before the function returns, because it refers to the
    // local vector.
    LogControl()->Unbind(wxEVT_TEXT, record);

    // The counts come first because the comparison below would also hold for two empty vectors.
    EXPECT_GT(loadAppends, 0u);
    EXPECT_GT(busyAtAppend.size(), loadAppends);
    EXPECT_EQ(busyAtAppend, std::vector<bool>(busyAtAppend.size(), true));
    EXPECT_FALSE(busyAfterLoad);
    EXPECT_FALSE(wxIsBusy());
}

// ASSERT_TRUE leaves this function only; the calling test carries on after it.
void ExpectAboutBox(const MessageBoxSeen& seen)
{
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.parent, &Frame());
    EXPECT_EQ(seen.message, "Quorrin Command Enumerator\nversion v1.0b\n(c) 2001 Tolvern");
    EXPECT_EQ(seen.caption, "About Quorrin Command Enumerator");
    // The mask drops the icon and other flags and keeps the button flags, so equality with wxOK
    // means an OK button without Cancel or Yes and No.
    EXPECT_EQ(seen.style & (wxOK | wxCANCEL | wxYES_NO), wxOK);
    EXPECT_TRUE(seen.style & wxICON_INFORMATION);
}

TEST_F(MenuCommands, AboutShowsTheProgramVersionAndAuthor)
{
    const wxString log = LogText();
    MessageBoxSeen seen;
    wxTEST_DIALOG(Choose(ID_About), AnswerMessageBox(seen));
    ExpectAboutBox(seen);
    EXPECT_EQ(LogText(), log);
}

// Closes the frame the way Exit does and reports whether it went, though
// something tried to keep it.
bool FrameClosesDespiteAVeto(const std::function<void()>& close)
{
    // Handlers bound later are asked first, so this one sees the close before the frame's own. A
    // close that can be vetoed stops here and the frame stays; a forced one is skipped on and goes
    // through. The function thus returns true only if the command forces the close.
    Frame().Bind(wxEVT_CLOSE_WINDOW, [](wxCloseEvent& event) {
        if (event.CanVeto())
            event.Veto();
        else
            event.Skip();
    });
    // A weak reference turns null when the window is destroyed, where a plain pointer would
    // dangle. Destruction waits for a later turn of the event loop, hence the YieldUntil.
    wxWeakRef<wxWindow> frame(&Frame());
    close();
    return YieldUntil([&frame] { return !frame; });
}

TEST_F(MenuCommands, ExitClosesTheFrame)
{
    EXPECT_TRUE(FrameClosesDespiteAVeto([] { Choose(ID_Quit); }));
}

// Simulated keys go to whatever window is under the pointer, which all the
// window tests share: tests/CMakeLists.txt runs these alone.
class MenuKeys : public MenuCommands
{
};

TEST_F(MenuKeys, AltXClosesTheFrame)
{
    // Puts the focus in a text control, so the accelerator has to work from there too.
    InputControl()->SetFocus();
    PointAt(InputControl());
    EXPECT_TRUE(FrameClosesDespiteAVeto([] { wxUIActionSimulator().Char('x', wxMOD_ALT); }));
}

// A focused text control takes Ctrl+A as select-all; without a window
// manager nothing has the focus at start-up.
TEST_F(MenuKeys, CtrlAShowsTheAboutBoxWhenNoTextControlHasTheFocus)
{
    // These are preconditions: with the focus in either control, Ctrl+A would select text and no
    // box would open.
    ASSERT_NE(wxWindow::FindFocus(), LogControl());
    ASSERT_NE(wxWindow::FindFocus(), InputControl());
    // The parent window is not itself a text control, so the key does not land in one.
    PointAt(LogControl()->GetParent());

    MessageBoxSeen seen;
    // The wait belongs inside the macro: the key arrives later, and the box must open while the
    // expected answer is still in place.
    wxTEST_DIALOG(
        {
            wxUIActionSimulator().Char('a', wxMOD_CONTROL);
            YieldUntil([&seen] { return seen.shown; });
        },
        AnswerMessageBox(seen));
    ExpectAboutBox(seen);
}

TEST_F(MenuKeys, CtrlAInTheLogSelectsItsText)
{
    LogControl()->SetFocus();
    // Focus may change only at a later turn of the event loop; a key sent before that could go
    // elsewhere.
    ASSERT_TRUE(YieldUntil([] { return wxWindow::FindFocus() == LogControl(); }));
    PointAt(LogControl());
    wxUIActionSimulator().Char('a', wxMOD_CONTROL);
    // The selection must equal the log's whole text, so a partial selection does not pass.
    EXPECT_TRUE(YieldUntil([] { return LogControl()->GetStringSelection() == LogText(); }));
}

TEST_F(MenuKeys, TabMovesOnFromTheLog)
{
    LogControl()->SetFocus();
    ASSERT_TRUE(YieldUntil([] { return wxWindow::FindFocus() == LogControl(); }));
    PointAt(LogControl());
    const wxString log = LogText();
    wxUIActionSimulator().Char(WXK_TAB);
    EXPECT_TRUE(YieldUntil([] { return wxWindow::FindFocus() == InputControl(); }));
    // An unchanged log shows that Tab moved the focus and was not typed as a character.
    EXPECT_EQ(LogText(), log);
}

TEST_F(MenuKeys, EnterInTheInputFieldChangesNothing)
{
    const wxString log = LogText();
    const auto status = StatusTexts();
    bool entered = false;
    // Only notes that Enter arrived; Skip passes the event on, so whatever the program does with
    // it still happens and can be checked.
    const auto noteEnter = [&entered](wxCommandEvent& event) {
        entered = true;
        event.Skip();
    };
    InputControl()->Bind(wxEVT_TEXT_ENTER, noteEnter);
    InputControl()->SetFocus();
    ASSERT_TRUE(YieldUntil([] { return wxWindow::FindFocus() == InputControl(); }));
    PointAt(InputControl());

    wxUIActionSimulator keys;
    keys.Text("hi");
    // Waits for the text before sending Enter, so that the field is known to be filled when Enter
    // comes.
    ASSERT_TRUE(YieldUntil([] { return InputControl()->GetValue() == "hi"; }));
    keys.Char(WXK_RETURN);
    ASSERT_TRUE(YieldUntil([&entered] { return entered; }));
    // One more turn, so that anything the Enter event queued has run before the checks that
    // nothing changed.
    wxYield();

    EXPECT_EQ(InputControl()->GetValue(), "hi");
    EXPECT_EQ(LogText(), log);
    EXPECT_EQ(StatusTexts(), status);
    EXPECT_TRUE(State().GetFileName().empty());
    EXPECT_TRUE(Frame().IsShown());
    InputControl()->Unbind(wxEVT_TEXT_ENTER, noteEnter);
}

} // namespace
