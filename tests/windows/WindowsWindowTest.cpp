// The window on Windows: scripts and lists whose names the ANSI code page
// cannot hold, loaded and saved through the menus' dialogs; the status bar
// shows the name, the saved header names it in UTF-8.
#include "GuiTest.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <wx/filedlg.h>
#include <wx/testing.h>

namespace
{

// Answers the file dialog with path.
class ChooseFile : public wxExpectModalBase<wxFileDialog, ChooseFile>
{
public:
    explicit ChooseFile(const std::string& path) : m_path(wxString::FromUTF8(path)) {}

protected:
    int OnInvoked(wxFileDialog* dialog) const override
    {
        dialog->SetPath(m_path);
        return wxID_OK;
    }

private:
    wxString m_path;
};

class WindowsNames : public testing::TestWithParam<const char*>
{
protected:
    TempDir m_dir;
};

TEST_P(WindowsNames, LoadAndSaveThroughTheMenus)
{
    const std::string name = std::string(GetParam()) + ".ipt";
    const std::string script = m_dir.Write(name, "CHATSTR \"hi\" == IF LOCALMSG\n");
    wxTEST_DIALOG(Frame().ProcessCommand(ID_LoadScript), ChooseFile(script));
    EXPECT_EQ(StatusTexts(), std::make_pair(wxString::FromUTF8(name), wxString("1 commands")));

    const std::string list = m_dir / (std::string(GetParam()) + " list.txt");
    const wxString before = LogText();
    wxTEST_DIALOG(Frame().ProcessCommand(ID_SaveCommands), ChooseFile(list));
    EXPECT_EQ(LogText(), before + ">> Command list saved;\n");
    EXPECT_EQ(ReadBytes(list),
              AsWritten("CHATSTR Script Triggers/Commands for " + name +
                        "\n\textracted with Tolvern Quorrin Command Enumerator v1.0b\n\n"
                        "COMMAND>> CHATSTR \"hi\" == IF\n"));
    EXPECT_TRUE(TakeToolkitMessages().empty());
}

INSTANTIATE_TEST_SUITE_P(Names, WindowsNames,
                         testing::Values("donn\xc3\xa9"
                                         "es",
                                         "\xe6\x97\xa5\xe6\x9c\xac"));

} // namespace
