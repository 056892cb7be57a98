// The window as start-up leaves it.
#include "GuiTest.h"

#include <gtest/gtest.h>

#include <wx/accel.h>
#include <wx/menu.h>

#include <memory>
#include <wx/panel.h>
#include <wx/statusbr.h>

namespace
{

// One expected menu item. For a separator only the id is compared: its label just names the entry
// in a failure trace and its help is not read.
struct MenuEntry
{
    int id; // wxID_SEPARATOR for a separator
    const char* label;
    const char* help;
};

// Walks the menu and the expected list in step, so the order of the items is checked along with
// their texts. A failed ASSERT leaves only this function; the calling test goes on to its next
// menu.
void ExpectMenu(wxMenu* menu, const std::vector<MenuEntry>& expected)
{
    const wxMenuItemList& items = menu->GetMenuItems();
    // The lengths must match before the loop, which indexes expected once per menu item and could
    // otherwise run past its end.
    ASSERT_EQ(items.size(), expected.size());
    std::size_t i = 0;
    for (const wxMenuItem* item : items)
    {
        const MenuEntry& want = expected[i++];
        SCOPED_TRACE(want.label);
        if (want.id == wxID_SEPARATOR)
        {
            EXPECT_TRUE(item->IsSeparator());
            continue;
        }
        EXPECT_EQ(item->GetId(), want.id);
        // GetItemLabel keeps the mnemonic and the tabbed accelerator, so the whole "E&xit\tAlt-X"
        // is compared, not a plain "Exit".
        EXPECT_EQ(item->GetItemLabel(), want.label);
        EXPECT_EQ(item->GetHelp(), want.help);
        EXPECT_FALSE(item->IsCheckable());
    }
}

TEST(Startup, FrameTitlePositionAndSize)
{
    EXPECT_EQ(Frame().GetTitle(), "Tolvern - Quorrin Command Enumerator");
    EXPECT_EQ(Frame().GetName(), "frame");
    EXPECT_TRUE(Frame().IsShown());
    EXPECT_EQ(Frame().GetPosition(), wxPoint(20, 20));
    EXPECT_EQ(Frame().GetSize(), wxSize(310, 280));
}

TEST(Startup, MenusInOrderWithLabelsAndHelp)
{
    wxMenuBar* bar = Frame().GetMenuBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->GetMenuCount(), 2u);
    EXPECT_EQ(bar->GetMenuLabel(0), "&File");
    EXPECT_EQ(bar->GetMenuLabel(1), "&Help");
    ExpectMenu(bar->GetMenu(0),
               {{ID_LoadScript, "Load Quorrin", "Opens and parses quorrin file"},
                {ID_SaveCommands, "Save Quorrin Commands", "Saves the list of parsed commands"},
                {wxID_SEPARATOR, "separator", ""},
                {ID_Quit, "E&xit\tAlt-X", "Quit this program"}});
    ExpectMenu(bar->GetMenu(1), {{ID_About, "&About...\tCtrl-A", "Show about dialog"}});
}

// wxWidgets takes an item's accelerator from its label after the tab: "\tAlt-X" becomes
// wxACCEL_ALT with key 'X', and a label without a tab yields none.
TEST(Startup, OnlyExitAndAboutHaveAccelerators)
{
    struct Accel
    {
        int id;
        int flags;
        int key;
    };
    for (const Accel& want : {Accel{ID_Quit, wxACCEL_ALT, 'X'}, Accel{ID_About, wxACCEL_CTRL, 'A'}})
    {
        // GetAccel makes a new entry that the caller owns, or gives null when there is none, so
        // the unique_ptr frees it on each pass.
        const std::unique_ptr<wxAcceleratorEntry> accel(
            Frame().GetMenuBar()->FindItem(want.id)->GetAccel());
        ASSERT_TRUE(accel) << want.id;
        EXPECT_EQ(accel->GetFlags(), want.flags);
        EXPECT_EQ(accel->GetKeyCode(), want.key);
    }
    for (int id : {ID_LoadScript, ID_SaveCommands})
        EXPECT_EQ(Frame().GetMenuBar()->FindItem(id)->GetAccel(), nullptr) << id;
}

TEST(Startup, StatusBarHasTwoFieldsWithTheirFirstTexts)
{
    wxStatusBar* status = Frame().GetStatusBar();
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->GetName(), "status_line");
    EXPECT_EQ(status->GetId(), 0);
    EXPECT_FALSE(status->HasFlag(wxSTB_SIZEGRIP));
    ASSERT_EQ(status->GetFieldsCount(), 2);
    EXPECT_EQ(status->GetStatusText(0), "No file loaded...");
    EXPECT_EQ(status->GetStatusText(1), "0 commands");
}

// The log is compared whole, so an extra line written during start-up fails the test as surely as
// a missing greeting.
TEST(Startup, LogHoldsExactlyTheGreeting)
{
    EXPECT_EQ(LogText(), "Tolvern - Quorrin Command Enumerator v1.0b...\n");
    EXPECT_TRUE(State().GetFileName().empty());
    EXPECT_TRUE(State().GetCommandList().empty());
    EXPECT_TRUE(TakeToolkitMessages().empty());
}

TEST(Startup, ControlsOnThePanelWithTheirNamesStylesAndPlaces)
{
    // The cast gives null for a parent of another class, and the assertion then ends the test
    // before panel is dereferenced.
    auto* panel = dynamic_cast<wxPanel*>(LogControl()->GetParent());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetName(), "panel");
    EXPECT_EQ(panel->GetParent(), &Frame());
    EXPECT_EQ(panel->GetSize(), Frame().GetClientSize()) << "the panel fills the frame";
    EXPECT_EQ(InputControl()->GetParent(), panel);

    EXPECT_EQ(LogControl()->GetName(), "Log Window");
    EXPECT_FALSE(LogControl()->IsEditable());
    // The log covers y 10 to 170 and the input starts at 180, which leaves a strip of panel 10
    // pixels high between them.
    EXPECT_EQ(LogControl()->GetRect(), wxRect(10, 10, 280, 160));

    EXPECT_EQ(InputControl()->GetName(), "input control");
    EXPECT_TRUE(InputControl()->IsSingleLine());
    EXPECT_TRUE(InputControl()->IsEditable());
    EXPECT_TRUE(InputControl()->HasFlag(wxTE_PROCESS_ENTER));
    EXPECT_EQ(InputControl()->GetRect(), wxRect(10, 180, 280, 20));
    EXPECT_TRUE(InputControl()->GetValue().empty());
}

} // namespace
