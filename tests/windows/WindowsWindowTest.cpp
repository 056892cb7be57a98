// The window on Windows: scripts and lists whose names the ANSI code page
// cannot hold, loaded and saved through the menus' dialogs; the status bar
// shows the name, the saved header names it in UTF-8. A script path that
// starts with '/' on the command line loads as any other.
#include "GuiTest.h"
#include "RunProgram.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <wx/filedlg.h>
#include <wx/testing.h>

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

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

// The fixed layout in device-independent pixels: at any resolution the frame,
// the log and the input line keep their proportions. Also run at 144 DPI
// (at_dpi.sh), where QUORRIN_TEST_DPI says so.
TEST(Scaling, LayoutScalesAsAWhole)
{
    if (const char* dpi = std::getenv("QUORRIN_TEST_DPI"))
    {
        EXPECT_EQ(Frame().GetDPI().y, std::strtol(dpi, nullptr, 10));
    }
    EXPECT_EQ(Frame().GetSize(), Frame().FromDIP(wxSize(310, 280)));
    EXPECT_EQ(g_logWindow->GetRect(),
              wxRect(Frame().FromDIP(wxPoint(10, 10)), Frame().FromDIP(wxSize(280, 160))));
    EXPECT_EQ(g_inputControl->GetRect(),
              wxRect(Frame().FromDIP(wxPoint(10, 180)), Frame().FromDIP(wxSize(280, 20))));
    // The text scales with them: a line of the input still fits in it.
    EXPECT_LE(g_inputControl->GetCharHeight(), g_inputControl->GetClientSize().y);
}

// The first field of the status bar of a window of process, or nothing.
std::wstring StatusOf(unsigned long process)
{
    struct Search
    {
        DWORD process;
        std::wstring text;
    } search{static_cast<DWORD>(process), {}};
    ::EnumWindows(
        [](HWND window, LPARAM lparam) -> BOOL {
            auto* search = reinterpret_cast<Search*>(lparam);
            DWORD of = 0;
            ::GetWindowThreadProcessId(window, &of);
            if (of == search->process)
                ::EnumChildWindows(
                    window,
                    [](HWND child, LPARAM lparam) -> BOOL {
                        wchar_t kind[64] = {};
                        ::GetClassNameW(child, kind, 64);
                        if (std::wstring(kind) != STATUSCLASSNAMEW)
                            return TRUE;
                        // Sent, so that the system brings the text across.
                        wchar_t text[256] = {};
                        DWORD_PTR got = 0;
                        ::SendMessageTimeoutW(child, WM_GETTEXT, 256,
                                              reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG,
                                              1000, &got);
                        reinterpret_cast<Search*>(lparam)->text = text;
                        return FALSE;
                    },
                    lparam);
            return search->text.empty() ? TRUE : FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.text;
}

TEST(CommandLine, ScriptPathFromTheDriveRootLoads)
{
    wchar_t self[MAX_PATH] = {};
    ASSERT_GT(::GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
    // Beside this program: Wine takes a path that starts with '/' for a path
    // of its own system, which the drive of the build folder maps as Windows
    // maps the root of the current drive.
    const std::filesystem::path folder = std::filesystem::path(self).parent_path();
    const std::string name = "rooted-" + std::to_string(::GetCurrentProcessId()) + ".ipt";
    std::ofstream(folder / name, std::ios::binary) << "CHATSTR \"a\" == IF LOCALMSG\n";
    // X:\...\NAME as typed from the root of the current drive: /.../NAME.
    std::string rooted = (folder / name).u8string().substr(2);
    std::replace(rooted.begin(), rooted.end(), '\\', '/');
    wchar_t before[MAX_PATH] = {};
    ::GetCurrentDirectoryW(MAX_PATH, before);
    ::SetCurrentDirectoryW(folder.c_str());
    std::wstring shown;
    const int status = RunWindowProgram(QUORRIN_ENUMERATOR, {rooted}, [&](unsigned long process) {
        shown = StatusOf(process);
        return shown == std::filesystem::u8path(name).wstring();
    });
    ::SetCurrentDirectoryW(before);
    std::filesystem::remove(folder / name);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(wxString(shown), wxString::FromUTF8(name)) << "the status bar names the script";
}

} // namespace
