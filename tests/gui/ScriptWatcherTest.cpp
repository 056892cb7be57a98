// The loaded script listed again when it changes on disk: written in place,
// replaced through a rename, several writes in a row listed once they stop;
// a script deleted or renamed away keeps its list and is told once; F5
// lists it again at once.
#include "ScriptWatcher.h"
#include "GuiTest.h"
#include "LoadInProgress.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#ifdef __WXGTK__
#include <glib.h>
#endif
#include <string>

namespace
{

const std::string kMsg = " { \"hi\" LOCALMSG }\n";

std::string Listing(const std::string& commands, int count)
{
    return ">> Quorrin opened successfully; Parsing file for script commands...\n" + commands +
           (count ? ">> Finished parsing;\n"
                  : ">> Finished parsing; No commands DIRECTLY using CHATSTR found;\n");
}

// What the log gained, once it has gained something and then been still for
// longer than the watcher waits; empty when it gains nothing meanwhile.
wxString Gained(const wxString& before, int waitMs = 4000)
{
    YieldUntil([&before] { return LogText() != before; }, waitMs / 10, 10);
    wxString now = LogText();
    for (int still = 0; still < 2 * ScriptWatcher::kQuietMs; still += 10)
    {
        YieldUntil([] { return false; }, 1, 10);
        if (LogText() != now)
        {
            now = LogText();
            still = 0;
        }
    }
    return now.substr(before.size());
}

// As the key's accelerator does.
void PressF5()
{
    wxCommandEvent command(wxEVT_MENU, ID_ListAgain);
    Frame().ProcessWindowEvent(command);
}

class ScriptOnDisk : public testing::Test
{
protected:
    void SetUp() override
    {
        m_script = m_dir.Write("watched.ipt", "CHATSTR \"one\" == IF" + kMsg);
        Frame().LoadScript(m_script);
        ASSERT_EQ(StatusTexts().second, "1 commands");
    }
    void ExpectListed(const wxString& gained, const std::string& commands, int count)
    {
        EXPECT_EQ(gained, wxString::FromUTF8(Listing(commands, count)));
        EXPECT_EQ(StatusTexts(),
                  std::make_pair(wxString("watched.ipt"), wxString::Format("%d commands", count)));
        EXPECT_EQ(State().GetCommandList(), commands);
    }

    TempDir m_dir;
    std::string m_script;
};

TEST_F(ScriptOnDisk, WrittenInPlaceOrReplacedThroughARenameIsListedAgain)
{
    const std::string two = "COMMAND>> CHATSTR \"one\" == IF\nCOMMAND>> CHATSTR \"two\" == IF\n";
    std::string script = "CHATSTR \"one\" == IF" + kMsg;
    script += "CHATSTR \"two\" == IF" + kMsg;
    for (const bool rename : {false, true})
    {
        SCOPED_TRACE(rename ? "renamed over it" : "in place");
        const wxString before = LogText();
        if (rename)
        {
            std::string three = script;
            three += "CHATSTR \"three\" == IF";
            three += kMsg;
            m_dir.Write(".watched.ipt.new", three);
            std::filesystem::rename(m_dir / ".watched.ipt.new", m_script);
            ExpectListed(Gained(before), two + "COMMAND>> CHATSTR \"three\" == IF\n", 3);
        }
        else
        {
            m_dir.Write("watched.ipt", script);
            ExpectListed(Gained(before), two, 2);
        }
    }
    // Another file of the folder is no change of the script.
    const wxString before = LogText();
    m_dir.Write("other.ipt", "CHATSTR \"x\" == IF" + kMsg);
    EXPECT_EQ(Gained(before, 1500), "");
}

TEST_F(ScriptOnDisk, WritesInARowAreListedOnceTheyStop)
{
    const wxString before = LogText();
    std::string script;
    for (int i = 0; i < 4; ++i)
    {
        script += "CHATSTR \"w" + std::to_string(i) + "\" == IF" + kMsg;
        m_dir.Write("watched.ipt", script);
        YieldUntil([] { return false; }, 10, ScriptWatcher::kQuietMs / 40);
    }
    std::string commands;
    for (int i = 0; i < 4; ++i)
        commands += "COMMAND>> CHATSTR \"w" + std::to_string(i) + "\" == IF\n";
    ExpectListed(Gained(before), commands, 4);
}

TEST_F(ScriptOnDisk, GoneScriptKeepsItsListAndIsToldOnce)
{
    for (const bool rename : {false, true})
    {
        SCOPED_TRACE(rename ? "renamed away" : "deleted");
        wxString before = LogText();
        if (rename)
            std::filesystem::rename(m_script, m_dir / "elsewhere.ipt");
        else
            std::filesystem::remove(m_script);
        EXPECT_EQ(Gained(before), ">> Quorrin gone from disk (watched.ipt); keeping its list;\n");
        EXPECT_EQ(StatusTexts().second, "1 commands");
        EXPECT_EQ(State().GetCommandList(), "COMMAND>> CHATSTR \"one\" == IF\n");
        // F5 says nothing more of it.
        before = LogText();
        PressF5();
        EXPECT_EQ(Gained(before, 1000), "");
        // Back again, it is listed.
        m_dir.Write("watched.ipt", "CHATSTR \"one\" == IF" + kMsg);
        ExpectListed(Gained(before), "COMMAND>> CHATSTR \"one\" == IF\n", 1);
    }
    EXPECT_TRUE(TakeToolkitMessages().empty());
}

TEST_F(ScriptOnDisk, F5ListsAgainAtOnce)
{
    const wxString before = LogText();
    PressF5();
    EXPECT_EQ(LogText().substr(before.size()),
              wxString::FromUTF8(Listing("COMMAND>> CHATSTR \"one\" == IF\n", 1)));
    EXPECT_EQ(Gained(LogText(), 1000), "") << "and only once";
}

#ifdef __WXGTK__
// F5 while a load runs (or a change that settles then) lists again once the
// load has ended, not in the middle of its lines.
TEST_F(ScriptOnDisk, ListingAgainDuringALoadWaitsForIt)
{
    const wxString before = LogText();
    static bool duringTheLoad = false;
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer) -> gboolean {
            duringTheLoad = LoadInProgress::Running();
            PressF5();
            return G_SOURCE_REMOVE;
        },
        nullptr, nullptr);
    Frame().LoadScript(m_script);
    const wxString listing = wxString::FromUTF8(Listing("COMMAND>> CHATSTR \"one\" == IF\n", 1));
    EXPECT_EQ(Gained(before), listing + listing);
    EXPECT_TRUE(duringTheLoad) << "F5 came while the load ran";
}
#endif

} // namespace
