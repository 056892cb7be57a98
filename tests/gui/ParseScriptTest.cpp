// Loading a script through the real application object: the log, the state
// and the result, for scripts that load and for files that must not.
#include "EnvironmentHooks.h"
#include "GuiTest.h"
#include "TestFiles.h"
#include "TestHooks.h"
#include "Utf16Text.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace std::string_literals;

namespace
{

constexpr char kOpened[] = ">> Quorrin opened successfully; Parsing file for script commands...\n";
constexpr char kNoCommands[] = ">> Finished parsing; No commands DIRECTLY using CHATSTR found;\n";
constexpr char kFinished[] = ">> Finished parsing;\n";

class ParseScriptTest : public testing::Test
{
protected:
    // Runs a load and returns what it appended to the log.
    wxString Load(const std::string& path, int expected)
    {
        const wxString before = LogText();
        EXPECT_EQ(App().ParseScript(wxString::FromUTF8(path)), expected) << path;
        const wxString after = LogText();
        EXPECT_TRUE(after.StartsWith(before)) << "the log is only appended to";
        return after.Mid(before.length());
    }

    // A known earlier load, so that a failed one can be seen to keep it.
    void LoadEarlierScript()
    {
        Load(m_dir.Write("earlier.ipt", "CHATSTR \"a\" == IF LOCALMSG"), 1);
        ASSERT_EQ(State().GetCommandCount(), 1);
    }

    void ExpectEarlierScriptKept()
    {
        EXPECT_EQ(State().GetFileName(), "earlier.ipt");
        EXPECT_EQ(State().GetCommandList(), "COMMAND>> CHATSTR \"a\" == IF\n");
        EXPECT_EQ(State().GetCommandCount(), 1);
    }

    TempDir m_dir;
};

TEST_F(ParseScriptTest, ScriptWithCommandsLogsAndRecordsThem)
{
    const std::string path = m_dir.Write("quorrin.ipt",
                                         "ON OUTCHAT {\r\n  CHATSTR \"hi\" == IF\r\n  { \"100%s\" "
                                         "SAY } CHATSTR\n\"x\" ==\rIF\n  LOCALMSG\n}\n");
    EXPECT_EQ(Load(path, 1), wxString(kOpened) +
                                 "COMMAND>> CHATSTR \"hi\" == IF\n"
                                 "COMMAND>> CHATSTR \"x\" == IF\n" +
                                 kFinished);
    EXPECT_EQ(State().GetFileName(), "quorrin.ipt") << "the name without its folder";
    EXPECT_EQ(State().GetCommandList(),
              "COMMAND>> CHATSTR \"hi\" == IF\nCOMMAND>> CHATSTR \"x\" == IF\n");
    EXPECT_EQ(State().GetCommandCount(), 2);
}

// The list as for any script (none is found in it), and a word on why.
TEST_F(ParseScriptTest, Utf16ScriptIsSaidToBeSo)
{
    LoadEarlierScript();
    std::string utf16 = "\xFF\xFE";
    for (const char c : std::string("CHATSTR \"hi\" == IF { LOCALMSG }\r\n"))
        utf16 += std::string(1, c) + '\0';
    EXPECT_EQ(Load(m_dir.Write("wide.ipt", utf16), 1),
              wxString(kOpened) + ">> wide.ipt " + quorrin::kLooksLikeUtf16 + ";\n" + kNoCommands);
    EXPECT_EQ(State().GetFileName(), "wide.ipt");
    EXPECT_EQ(State().GetCommandCount(), 0);
}

TEST_F(ParseScriptTest, PercentInACommandIsText)
{
    const std::string path = m_dir.Write("pct.ipt", "CHATSTR \"%s%d%%\" == IF MSG");
    EXPECT_EQ(Load(path, 1),
              wxString(kOpened) + "COMMAND>> CHATSTR \"%s%d%%\" == IF\n" + kFinished);
}

TEST_F(ParseScriptTest, EmptyScriptHasNoCommands)
{
    LoadEarlierScript();
    EXPECT_EQ(Load(m_dir.Write("empty.ipt", ""), 1), wxString(kOpened) + kNoCommands);
    EXPECT_EQ(State().GetFileName(), "empty.ipt");
    EXPECT_EQ(State().GetCommandList(), "") << "a load starts a new list";
    EXPECT_EQ(State().GetCommandCount(), 0);
}

TEST_F(ParseScriptTest, ALoadReplacesTheEarlierList)
{
    LoadEarlierScript();
    Load(m_dir.Write("second.ipt", "chatstr \"b\" == if MSG"), 1);
    EXPECT_EQ(State().GetFileName(), "second.ipt");
    EXPECT_EQ(State().GetCommandList(), "COMMAND>> chatstr \"b\" == if\n");
    EXPECT_EQ(State().GetCommandCount(), 1);
}

// Bytes stay exact in the list; the log shows them as readable text.
struct EncodingCase
{
    const char* name;
    std::string command;
    const wchar_t* shown;
};

class ParseScriptEncoding : public ParseScriptTest, public testing::WithParamInterface<EncodingCase>
{
};

TEST_P(ParseScriptEncoding, ListKeepsBytesAndLogShowsText)
{
    const EncodingCase& c = GetParam();
    // The byte outside the command decides the script's encoding as a whole.
    const std::string script = "; " + c.command + " LOCALMSG\n";
    EXPECT_EQ(Load(m_dir.Write("enc.ipt", script), 1),
              wxString(kOpened) + "COMMAND>> " + wxString(c.shown) + "\n" + kFinished);
    EXPECT_EQ(State().GetCommandList(),
              "COMMAND>> " + c.command.substr(0, c.command.rfind("IF") + 2) + "\n");
}

const EncodingCase kEncodingCases[] = {
    {"Utf8", "CHATSTR \"caf\xc3\xa9 \xe2\x82\xac\" == IF", L"CHATSTR \"caf\u00e9 \u20ac\" == IF"},
    {"Windows1252", "CHATSTR \"caf\xe9 \x80\" == IF", L"CHATSTR \"caf\u00e9 \u20ac\" == IF"},
    {"UndefinedIn1252", "CHATSTR \"\x81x\x90\xe9\" == IF",
     L"CHATSTR \"\ufffdx\ufffd\u00e9\" == IF"},
    {"NulAndControls", "CHATSTR \"a\0b\x1b\" == IF"s, L"CHATSTR \"a\u2400b\u241b\" == IF"},
    // Shaped like UTF-8 but not UTF-8: the text view would refuse them.
    {"HighSurrogate", "CHATSTR \"\xed\xa0\x80\" == IF", L"CHATSTR \"\u00ed\u00a0\u20ac\" == IF"},
    {"LowSurrogate", "CHATSTR \"\xed\xb0\x80\" == IF", L"CHATSTR \"\u00ed\u00b0\u20ac\" == IF"},
    {"SurrogatePair", "CHATSTR \"\xed\xa0\xbd\xed\xb8\x80\" == IF",
     L"CHATSTR \"\u00ed\u00a0\u00bd\u00ed\u00b8\u20ac\" == IF"},
    {"PastU10FFFF", "CHATSTR \"\xf4\x90\x80\x80\" == IF",
     L"CHATSTR \"\u00f4\ufffd\u20ac\u20ac\" == IF"},
    {"Overlong", "CHATSTR \"\xe0\x81\x81\" == IF", L"CHATSTR \"\u00e0\ufffd\ufffd\" == IF"},
};

INSTANTIATE_TEST_SUITE_P(Bytes, ParseScriptEncoding, testing::ValuesIn(kEncodingCases),
                         [](const testing::TestParamInfo<EncodingCase>& info) {
                             return info.param.name;
                         });

// Files that must not load: one error line, result 0, the earlier state kept.
TEST_F(ParseScriptTest, MissingFile)
{
    LoadEarlierScript();
    EXPECT_EQ(Load(m_dir / "missing.ipt", 0), "ERROR>> Could not open file;\n");
    ExpectEarlierScriptKept();
}

TEST_F(ParseScriptTest, Folder)
{
    LoadEarlierScript();
    EXPECT_EQ(Load(m_dir.Path().string(), 0), "ERROR>> Could not open file;\n");
    ExpectEarlierScriptKept();
}

#ifndef _WIN32
TEST_F(ParseScriptTest, FifoIsRefusedAtOnce)
{
    LoadEarlierScript();
    const std::string fifo = m_dir / "fifo.ipt";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(Load(fifo, 0), "ERROR>> Could not open file;\n");
    ExpectEarlierScriptKept();
}

TEST_F(ParseScriptTest, ReadThatFailsIsAFailure)
{
    LoadEarlierScript();
    // A regular file that opens but whose first read fails (EIO).
    EXPECT_EQ(Load("/proc/self/mem", 0), wxString(kOpened) + "ERROR>> Could not read file;\n");
    ExpectEarlierScriptKept();
}

TEST_F(ParseScriptTest, ScriptCutShortWhileReadIsAFailedRead)
{
    LoadEarlierScript();
    const std::string path = m_dir.Write("cut.ipt", std::string(100000, ' ') + "CHATSTR == IF MSG");
    // Cut once its size is taken: fewer bytes come than it held.
    quorrin::testhooks::SetObserver([&](std::string_view point) {
        if (point == quorrin::testhooks::kReadSized)
        {
            EXPECT_EQ(::truncate(path.c_str(), 1000), 0);
        }
        return false;
    });
    EXPECT_EQ(Load(path, 0), wxString(kOpened) + "ERROR>> Could not read file;\n");
    WatchEnvironmentHooks();
    ExpectEarlierScriptKept();
}

// A check that the script is still whole which cannot be made while its
// list is made (EIO, or ESTALE on NFS) fails the load as a script that
// changed does, though the checks after it would pass.
TEST_F(ParseScriptTest, CheckThatCannotBeMadeIsAFailedRead)
{
    LoadEarlierScript();
    std::string script;
    for (int i = 0; script.size() < (std::size_t{3} << 20); ++i)
        script += "CHATSTR \"w" + std::to_string(i) + "\" == IF { \"hi\" LOCALMSG }\n";
    const std::string path = m_dir.Write("unchecked.ipt", script);
    int checks = 0;
    quorrin::testhooks::SetObserver([&](std::string_view point) {
        return point == quorrin::testhooks::kWholeCheckFails && ++checks == 2;
    });
    EXPECT_EQ(Load(path, 0), wxString(kOpened) + "ERROR>> Could not read file;\n");
    WatchEnvironmentHooks();
    EXPECT_GE(checks, 2);
    ExpectEarlierScriptKept();
}
#endif

} // namespace
