// Saves as an ordinary user: what that user may not write is refused, and
// where a new file in the target's place would lose its owner, its group or
// its other names, or cannot be made in a read-only folder, the target is
// rewritten in place, its earlier bytes put back when a write fails.
#include "ExportSupport.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace fs = std::filesystem;
using quorrin::SaveResult;
using quorrin::SaveStatus;

namespace
{

using Names = std::vector<std::string>;

// Files are set up with chosen owners, modes and links, a save is run through SaveInChild, and the
// target is compared with its state before. The table test needs root for the set-up and saves as
// the ordinary user; each case has its own folder, so leftovers of one cannot hide in another. The
// last test changes no user and limits the file size instead, to make a rewrite fail part way.
constexpr uid_t kUser = kOrdinaryUser;
constexpr gid_t kGroup = kOrdinaryGroup;
constexpr uid_t kRoot = 0;

const char kEarlier[] = "earlier\n";
const char kNew[] = "the new list\n";

// A failed stat is reported but does not stop the test; the caller then gets a zeroed struct.
struct stat StatOf(const std::string& path)
{
    struct stat info = {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info;
}

TEST(SavePermissions, OrdinaryUserGetsWhatOpeningWouldGiveAndLosesNothing)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to make files of other users and then save as one";
    // The folder's permissions alone do not decide. The 0444 file could be replaced in the user's
    // own folder, yet EACCES is expected, as opening it for writing would give. Root's 0666 file
    // could be replaced too, but the new file would be the user's, so it is rewritten in place.
    // Mode 0200 allows writing but not reading, and in a read-only folder that ends in EACCES.
    const struct
    {
        // Also the name of the case's folder, so it must be unique and hold no slash.
        const char* what;
        uid_t folderOwner;
        bool exists;
        uid_t fileOwner;
        gid_t fileGroup;
        mode_t fileMode;
        bool secondName; // another hard link to the file
        int error;       // 0: saved
        // Checked only for an existing file that is saved; elsewhere false is a filler.
        bool inPlace;    // the same file afterwards, not a new one
    } cases[] = {
        {"own file, own folder", kUser, true, kUser, kGroup, 0640, false, 0, false},
        {"new file, own folder", kUser, false, 0, 0, 0, false, 0, false},
        {"read-only file", kUser, true, kUser, kGroup, 0444, false, EACCES, false},
        {"another user's file it may not write", kUser, true, kRoot, kGroup, 0644, false, EACCES,
         false},
        {"another user's file it may write", kUser, true, kRoot, kRoot, 0666, false, 0, true},
        {"own file of another group", kUser, true, kUser, kRoot, 0664, false, 0, true},
        {"own file, read-only folder", kRoot, true, kUser, kGroup, 0644, false, 0, true},
        {"own write-only file, read-only folder", kRoot, true, kUser, kGroup, 0200, false, EACCES,
         false},
        {"new file, read-only folder", kRoot, false, 0, 0, 0, false, EACCES, false},
        {"file with two names", kUser, true, kUser, kGroup, 0644, true, 0, true},
    };
    TempDir dir;
    // The ordinary user must be able to pass through this folder to reach the targets.
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const fs::path folder = dir.Path() / c.what;
        fs::create_directory(folder);
        // A folder of root's is read-only to the saver through the mode it was created with: a
        // umask of 022, for example, leaves 0755.
        ASSERT_EQ(::chown(folder.c_str(), c.folderOwner, kGroup), 0);
        const std::string target = (folder / "list.txt").string();
        const std::string other = (folder / "other.txt").string();
        if (c.exists)
        {
            dir.Write(std::string(c.what) + "/list.txt", kEarlier);
            ASSERT_EQ(::chown(target.c_str(), c.fileOwner, c.fileGroup), 0);
            ASSERT_EQ(::chmod(target.c_str(), c.fileMode), 0);
            if (c.secondName)
            {
                ASSERT_EQ(::link(target.c_str(), other.c_str()), 0);
            }
        }
        const Names names = c.exists ? FolderNames(folder) : Names{};
        struct stat before = {};
        if (c.exists)
            before = StatOf(target);

        // No case expects an error of -1, so a result that was never filled in fails the checks
        // below.
        SaveResult result{SaveStatus::Ok, -1};
        if (!SaveInChild(target, kNew, BecomeOrdinaryUser, result))
            GTEST_SKIP() << "cannot run a save as user " << kUser << " here";

        if (c.error)
        {
            EXPECT_EQ(result.status, SaveStatus::OpenError);
            EXPECT_EQ(result.error, c.error);
            // The same names as before also means that no temporary file is left behind.
            EXPECT_EQ(FolderNames(folder), names);
            if (c.exists)
            {
                EXPECT_EQ(ReadBytes(target), kEarlier);
            }
            continue;
        }
        EXPECT_EQ(result.status, SaveStatus::Ok);
        EXPECT_EQ(result.error, 0);
        EXPECT_EQ(ReadBytes(target), kNew);
        EXPECT_EQ(FolderNames(folder), c.exists ? names : Names{"list.txt"});
        const struct stat after = StatOf(target);
        if (!c.exists)
        {
            EXPECT_EQ(after.st_uid, kUser);
            continue;
        }
        // The same inode number means the file was rewritten in place, a different one that a new
        // file took its place. Even a new file must keep the owner, group and mode, as with the
        // first case's 0640.
        EXPECT_EQ(after.st_ino == before.st_ino, c.inPlace);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_gid, before.st_gid);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_nlink, before.st_nlink);
        if (c.secondName)
        {
            // Had a new file replaced the target, this name would still lead to the earlier bytes.
            EXPECT_EQ(ReadBytes(other), kNew);
        }
    }
}

// Rewritten in place, a file whose rewrite fails gets its earlier bytes back.
TEST(SavePermissions, FailedRewriteInPlacePutsTheEarlierBytesBack)
{
    TempDir dir;
    const std::string target = dir.Write("list.txt", kEarlier);
    const std::string other = dir / "other.txt";
    // The second name makes the save rewrite in place, as in the table's last case; without it the
    // restoring would not be tested.
    ASSERT_EQ(::link(target.c_str(), other.c_str()), 0);
    SaveResult result{SaveStatus::Ok, -1};
    ASSERT_TRUE(SaveInChild(
        target, std::string(std::size_t{64} * 1024, 'c'),
        [] {
            // The new list is 65536 bytes, so writing it passes this limit and gives EFBIG, while
            // the 8 earlier bytes still fit when they are put back.
            LimitFileSizeInChild(4096);
            return true;
        },
        result));
    EXPECT_EQ(result.status, SaveStatus::WriteError);
    EXPECT_EQ(result.error, EFBIG);
    EXPECT_EQ(ReadBytes(target), kEarlier);
    EXPECT_EQ(ReadBytes(other), kEarlier);
    EXPECT_EQ(StatOf(target).st_nlink, 2u);
    EXPECT_EQ(FolderNames(dir.Path()), (Names{"list.txt", "other.txt"}));
}

} // namespace
