// Saving the command list from the window: the exact bytes, the same bytes as
// quorrin-commands -o, the log lines, and failures that keep the earlier file.
#include "ExportSupport.h"
#include "GuiTest.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace
{

using Names = std::vector<std::string>;

// With no script loaded the name after "for" is empty, so the first line ends in a space, and the
// byte comparison includes it.
const char kEmptyList[] = "CHATSTR Script Triggers/Commands for \n"
                          "\textracted with Tolvern Quorrin Command Enumerator v1.0b\n"
                          "\n";

// A path's bytes as the toolkit's string the file dialogs would give.
wxString FileNameString(const std::string& path)
{
    return wxString(path.c_str(), *wxConvFileName);
}

// A copy of what the application holds, taken before and after a save so that the two can be
// compared.
struct AppState
{
    wxString fileName;
    std::string commandList;
    int commandCount;

    bool operator==(const AppState& other) const
    {
        return fileName == other.fileName && commandList == other.commandList &&
               commandCount == other.commandCount;
    }
};

AppState StateNow()
{
    // The values fill the members by position, so their order here must match the order in
    // AppState.
    return {State().GetFileName(), State().GetCommandList(), State().GetCommandCount()};
}

// Files may not grow past limit bytes while it lives; a write past it fails
// with EFBIG instead of ending the process.
class ScopedFileSizeLimit
{
public:
    // The signal is ignored before the limit drops, so no write can meet the limit while SIGXFSZ
    // would still end the process. The limit holds for the whole process, not just for the list
    // being saved, so keep the object's scope short.
    explicit ScopedFileSizeLimit(rlim_t limit)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        // The empty braces zero the flags and the mask; the struct keyword is needed because a
        // function has the same name.
        struct sigaction ignore
        {
        };
        ignore.sa_handler = SIG_IGN;
        ::sigaction(SIGXFSZ, &ignore, &m_oldAction);
        // Only the soft limit is lowered. With the hard limit kept, the destructor may raise it
        // again without privileges.
        const rlimit lower{limit, m_old.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &lower);
    }
    // Undone in reverse: the old limit is back before the signal regains its old action.
    ~ScopedFileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        ::sigaction(SIGXFSZ, &m_oldAction, nullptr);
    }

private:
    rlimit m_old{};
    struct sigaction m_oldAction
    {
    };
};

class SaveCommandList : public testing::Test
{
protected:
    // The application outlives each test, so its state is emptied here or a script loaded by an
    // earlier test would show up in the next.
    void SetUp() override { AppStateForTests::Replace("", "", 0); }

    void Load(const std::string& name, const std::string& script)
    {
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_EQ(App().ParseScript(FileNameString(m_dir.Write(name, script))), 1);
    }

    // Saves to path and expects exactly this line in the log, no field
    // changed and nothing reported by the toolkit.
    int Save(const std::string& path, const wxString& logLine)
    {
        const AppState before = StateNow();
        const wxString log = LogText();
        const int result = App().SaveCommandList(FileNameString(path));
        EXPECT_EQ(LogText(), log + logLine);
        EXPECT_TRUE(StateNow() == before);
        EXPECT_TRUE(TakeToolkitMessages().empty());
        return result;
    }

    // GoogleTest builds a new fixture for each test, so each starts with its own folder.
    TempDir m_dir;
};

TEST_F(SaveCommandList, NothingLoadedWritesTheThreeHeaderLines)
{
    const std::string list = m_dir / "list.txt";
    EXPECT_EQ(Save(list, ">> Command list saved;\n"), 1);
    EXPECT_EQ(ReadBytes(list), kEmptyList);
}

struct ScriptCase
{
    const char* name;
    const char* fileName;
    std::string script;
    std::string list;
};

// GoogleTest finds this by argument type, so it must stay in the namespace of ScriptCase.
void PrintTo(const ScriptCase& c, std::ostream* out)
{
    *out << c.name;
}

class SaveCommandListOf : public SaveCommandList, public testing::WithParamInterface<ScriptCase>
{
};

TEST_P(SaveCommandListOf, HoldsTheScriptBytesAsTheCommandLineToolSavesThem)
{
    const ScriptCase& c = GetParam();
    Load(c.fileName, c.script);
    const std::string list = m_dir / "list.txt";
    EXPECT_EQ(Save(list, ">> Command list saved;\n"), 1);
    EXPECT_EQ(ReadBytes(list), c.list);

    const std::string cliList = m_dir / "cli.txt";
    // The tool reads the very file Load wrote. It is given the full path, yet its header must
    // still show the bare file name for the two lists to match.
    const ProgramResult cli = RunCommands({"-o", cliList, m_dir / c.fileName});
    ASSERT_EQ(cli.exitCode, 0) << cli.err;
    EXPECT_EQ(ReadBytes(cliList), ReadBytes(list));
}

// In TwoCommands the second trigger is split by a line break, which the list turns into one space,
// while "chatstr" keeps its lower case. In Windows1252Script the lone \xE9 is not valid UTF-8, so
// a list passed through a UTF-8 conversion would not keep these bytes.
const ScriptCase kScriptCases[] = {
    {"TwoCommands", "quorrin.ipt",
     "ON OUTCHAT {\r\n  CHATSTR \"hi\" == IF { \"hello\" SAY }\r\n"
     "  chatstr\r\n\"bye\" == IF { \"bye\" LOCALMSG }\n}\n",
     "CHATSTR Script Triggers/Commands for quorrin.ipt\n"
     "\textracted with Tolvern Quorrin Command Enumerator v1.0b\n"
     "\n"
     "COMMAND>> CHATSTR \"hi\" == IF\n"
     "COMMAND>> chatstr \"bye\" == IF\n"},
    {"Windows1252Script", "quorrin.ipt", "CHATSTR \"caf\xE9 \x93ol\xE9\x94\" == IF { } LOCALMSG\n",
     "CHATSTR Script Triggers/Commands for quorrin.ipt\n"
     "\textracted with Tolvern Quorrin Command Enumerator v1.0b\n"
     "\n"
     "COMMAND>> CHATSTR \"caf\xE9 \x93ol\xE9\x94\" == IF\n"},
    {"NonAsciiScriptName", "m\xC3\xA9nu.ipt", "CHATSTR \"a\" == IF MSG\n",
     "CHATSTR Script Triggers/Commands for m\xC3\xA9nu.ipt\n"
     "\textracted with Tolvern Quorrin Command Enumerator v1.0b\n"
     "\n"
     "COMMAND>> CHATSTR \"a\" == IF\n"},
};

INSTANTIATE_TEST_SUITE_P(, SaveCommandListOf, testing::ValuesIn(kScriptCases),
                         [](const testing::TestParamInfo<ScriptCase>& info) {
                             // The name becomes part of the test's name, so it must be unique and
                             // hold only letters, digits or underscores.
                             return info.param.name;
                         });

TEST_F(SaveCommandList, SavingTwiceReplacesTheFileWithTheSameText)
{
    Load("quorrin.ipt", "CHATSTR \"a\" == IF MSG\n");
    const std::string expected = "CHATSTR Script Triggers/Commands for quorrin.ipt\n"
                                 "\textracted with Tolvern Quorrin Command Enumerator v1.0b\n"
                                 "\n"
                                 "COMMAND>> CHATSTR \"a\" == IF\n";
    // Longer than the 135 bytes expected: a save that overwrote without truncating would leave 365
    // of the filler bytes behind. The second pass would show a save that appends.
    const std::string list = m_dir.Write("list.txt", std::string(500, 'e'));
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(Save(list, ">> Command list saved;\n"), 1);
        EXPECT_EQ(ReadBytes(list), expected);
    }
}

TEST_F(SaveCommandList, TargetThatCannotBeOpenedIsReportedAndNothingIsMade)
{
    Load("quorrin.ipt", "CHATSTR \"a\" == IF MSG\n");
    fs::create_directory(m_dir.Path() / "folder");
    // The first target lies in a folder that does not exist; the second is itself a folder.
    for (const char* target : {"missing/list.txt", "folder"})
    {
        SCOPED_TRACE(target);
        EXPECT_EQ(Save(m_dir / target, "ERROR>> Could not open file for writing;\n"), 0);
    }
    EXPECT_EQ(FolderNames(m_dir.Path()), (Names{"folder", "quorrin.ipt"}));
    EXPECT_TRUE(fs::is_empty(m_dir.Path() / "folder"));
}

// In a folder every user may write to, with the sticky bit (/tmp), a link or
// a file another user put there is not used: the file the link names and
// the planted file keep their bytes.
TEST_F(SaveCommandList, AnotherUsersLinkOrFileInASharedFolderIsNotUsed)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to make a link and a file of another user";
    Load("quorrin.ipt", "CHATSTR \"a\" == IF MSG\n");
    const fs::path shared = m_dir.Path() / "shared";
    fs::create_directory(shared);
    // Set with chmod because the mode given at creation is subject to the umask.
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    const std::string secret = m_dir.Write("secret.txt", "earlier\n");
    ASSERT_EQ(::chmod(secret.c_str(), 0600), 0);
    const std::string link = m_dir / "shared/list.txt";
    ASSERT_EQ(::symlink(secret.c_str(), link.c_str()), 0);
    // lchown changes the link itself; chown would follow it and give away secret.txt instead.
    ASSERT_EQ(::lchown(link.c_str(), kOrdinaryUser, kOrdinaryGroup), 0);
    const std::string planted = m_dir.Write("shared/planted.txt", "earlier\n");
    ASSERT_EQ(::chown(planted.c_str(), kOrdinaryUser, kOrdinaryGroup), 0);
    // Writable by everyone, so the file's mode gives no reason to refuse it; its owner differs
    // from the user saving.
    ASSERT_EQ(::chmod(planted.c_str(), 0666), 0);
    for (const std::string& target : {link, planted})
    {
        SCOPED_TRACE(target);
        EXPECT_EQ(Save(target, "ERROR>> Could not open file for writing;\n"), 0);
    }
    EXPECT_EQ(ReadBytes(secret), "earlier\n");
    EXPECT_EQ(ReadBytes(planted), "earlier\n");
    // The refused saves also leave no temporary file, and remove neither name.
    EXPECT_EQ(FolderNames(shared), (Names{"list.txt", "planted.txt"}));
}

TEST_F(SaveCommandList, WriteCutShortKeepsTheEarlierFile)
{
    std::string script;
    for (int i = 0; i < 400; ++i)
        script += "CHATSTR \"word" + std::to_string(i) + "\" == IF { \"hi\" LOCALMSG }\n";
    Load("quorrin.ipt", script);
    // The list must be larger than the limit set below, or the write would succeed. The 400 lines
    // of 32 to 34 bytes make 13490.
    ASSERT_GT(State().GetCommandList().size(), 4096u);
    const std::string list = m_dir.Write("list.txt", "earlier\n");
    {
        // The script is already on disk by now, since it too is larger than the limit. The block
        // ends before the checks that follow, so they run with the old limit.
        ScopedFileSizeLimit limit(4096);
        EXPECT_EQ(Save(list, "ERROR>> Could not write to file;\n"), 0);
    }
    EXPECT_EQ(ReadBytes(list), "earlier\n");
    // No partly written file may remain beside the earlier list.
    EXPECT_EQ(FolderNames(m_dir.Path()), (Names{"list.txt", "quorrin.ipt"}));
}

} // namespace
