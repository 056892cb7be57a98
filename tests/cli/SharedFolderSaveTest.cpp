// Saves into a folder that every user may write to and whose sticky bit keeps
// each name its owner's (/tmp): a link there is followed only when it is the
// saver's own or the folder owner's, and an existing file there that is
// neither's is not written to, whatever the machine's own link protections.
// Root makes the other user's links and files; saves run as root or, in a
// child, as that user.
#include "ExportSupport.h"
#include "FailureReason.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace fs = std::filesystem;
using quorrin::SaveResult;
using quorrin::SaveStatus;

namespace
{

using Names = std::vector<std::string>;

constexpr uid_t kUser = kOrdinaryUser;
constexpr gid_t kGroup = kOrdinaryGroup;
constexpr uid_t kRoot = 0;

const char kEarlier[] = "earlier\n";
const char kNew[] = "the new list\n";

enum class Planted
{
    LinkToFile,   // to a file of root's that only root may read
    DanglingLink, // to a name in the private folder that is not there yet
    File,         // a file that anyone may write
};

// A shared folder (root's, 1777) and beside it a private one (0755), where a
// planted link leads.
class SharedFolder : public testing::Test
{
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "needs root, to make files of another user";
        ASSERT_EQ(::chmod(m_dir.Path().c_str(), 0755), 0);
        fs::create_directory(m_dir.Path() / "shared");
        ASSERT_EQ(::chmod(Shared().c_str(), 01777), 0);
        fs::create_directory(m_dir.Path() / "private");
    }

    std::string Shared() const { return m_dir / "shared"; }
    std::string Private() const { return m_dir / "private"; }

    // The file that is written when the save goes ahead.
    std::string Written(Planted planted) const
    {
        return planted == Planted::File         ? m_dir / "shared/list.txt"
               : planted == Planted::LinkToFile ? m_dir / "private/secret"
                                                : m_dir / "private/new";
    }

    // Plants list.txt in the shared folder, owned by owner; the save's path.
    std::string Plant(Planted planted, uid_t owner)
    {
        const gid_t group = owner == kRoot ? 0 : kGroup;
        const std::string path = m_dir / "shared/list.txt";
        if (planted == Planted::File)
        {
            m_dir.Write("shared/list.txt", kEarlier);
            EXPECT_EQ(::chown(path.c_str(), owner, group), 0);
            EXPECT_EQ(::chmod(path.c_str(), 0666), 0);
            return path;
        }
        if (planted == Planted::LinkToFile)
        {
            const std::string secret = m_dir.Write("private/secret", kEarlier);
            EXPECT_EQ(::chmod(secret.c_str(), 0600), 0);
        }
        EXPECT_EQ(::symlink(Written(planted).c_str(), path.c_str()), 0);
        EXPECT_EQ(::lchown(path.c_str(), owner, group), 0);
        return path;
    }

    // What the folders hold, and the written file's bytes ("" when absent).
    std::string Snapshot(Planted planted) const
    {
        std::string names;
        for (const std::string& folder : {Shared(), Private()})
            for (const std::string& name : FolderNames(folder))
                names += name + " ";
        const std::string written = Written(planted);
        return names + "| " + (fs::exists(written) ? ReadBytes(written) : std::string());
    }

    void Clear()
    {
        for (const std::string& folder : {Shared(), Private()})
            for (const auto& entry : fs::directory_iterator(folder))
                fs::remove(entry.path());
    }

    TempDir m_dir;
};

TEST_F(SharedFolder, OnlyTheSaversOrTheFolderOwnersLinksAndFilesAreUsed)
{
    const struct
    {
        const char* what;
        Planted planted;
        uid_t owner; // of the link or the file
        bool asUser; // saved by the other user (else by root)
        bool sticky; // the folder's sticky bit
        int refused; // the save's error, 0 when it saves
    } cases[] = {
        {"another user's link, root saves", Planted::LinkToFile, kUser, false, true,
         quorrin::kForeignLinkInSharedFolder},
        {"another user's dangling link, root saves", Planted::DanglingLink, kUser, false, true,
         quorrin::kForeignLinkInSharedFolder},
        {"another user's file, root saves", Planted::File, kUser, false, true,
         quorrin::kForeignFileInSharedFolder},
        {"the folder owner's link", Planted::LinkToFile, kRoot, false, true, 0},
        {"the folder owner's dangling link", Planted::DanglingLink, kRoot, false, true, 0},
        {"the folder owner's file", Planted::File, kRoot, false, true, 0},
        {"the saver's own dangling link", Planted::DanglingLink, kUser, true, true, 0},
        {"the saver's own file", Planted::File, kUser, true, true, 0},
        {"the folder owner's file, the other user saves", Planted::File, kRoot, true, true, 0},
        {"another user's link, folder not sticky", Planted::LinkToFile, kUser, false, false, 0},
        {"another user's file, folder not sticky", Planted::File, kUser, false, false, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Clear();
        ASSERT_EQ(::chmod(Shared().c_str(), c.sticky ? 01777 : 0777), 0);
        // Where the other user saves, it may make files in the private folder.
        ASSERT_EQ(::chown(Private().c_str(), c.asUser ? kUser : kRoot, 0), 0);
        const std::string path = Plant(c.planted, c.owner);
        const std::string before = Snapshot(c.planted);

        SaveResult result{SaveStatus::Ok, -1};
        if (c.asUser)
        {
            if (!SaveInChild(path, kNew, BecomeOrdinaryUser, result))
                GTEST_SKIP() << "cannot run a save as user " << kUser << " here";
        }
        else
            result = quorrin::SaveFile(path.c_str(), {kNew});

        if (c.refused)
        {
            EXPECT_EQ(result.status, SaveStatus::OpenError);
            EXPECT_EQ(result.error, c.refused);
            EXPECT_EQ(Snapshot(c.planted), before);
            continue;
        }
        EXPECT_EQ(result.status, SaveStatus::Ok) << result.error;
        EXPECT_EQ(ReadBytes(Written(c.planted)), kNew);
        if (c.planted != Planted::File)
        {
            EXPECT_TRUE(fs::is_symlink(path)) << "the link stays";
        }
    }
}

// Both programs refuse the same way: quorrin-commands says why and exits
// with 2, writing nothing.
TEST_F(SharedFolder, CommandLineRefusesAnotherUsersLinkOrFileWithTheReason)
{
    const std::string script = m_dir.Write("quorrin.ipt", "CHATSTR \"a\" == IF MSG\n");
    for (const Planted planted : {Planted::LinkToFile, Planted::DanglingLink, Planted::File})
    {
        Clear();
        const std::string path = Plant(planted, kUser);
        SCOPED_TRACE(path);
        const std::string before = Snapshot(planted);
        const ProgramResult r = RunCommands({"-o", path, script});
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.out, "");
        const int error = planted == Planted::File ? quorrin::kForeignFileInSharedFolder
                                                   : quorrin::kForeignLinkInSharedFolder;
        EXPECT_EQ(r.err, "quorrin-commands: " + path + ": " +
                             std::string(quorrin::FailureReason(error)) + "\n");
        EXPECT_EQ(Snapshot(planted), before);
    }
}

} // namespace
