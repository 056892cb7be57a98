// Saves into a folder that every user may write to and whose sticky bit keeps
// each name its owner's (/tmp): a link there is followed only when it is the
// saver's own or the folder owner's, and an existing file there that is
// neither's is not written to, whatever the machine's own link protections.
// Saves run as root or, in a child, as the other user.
#include "ExportSupport.h"
#include "FailureReason.h"
#include "SharedFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace fs = std::filesystem;
using quorrin::SaveResult;
using quorrin::SaveStatus;

namespace
{

using namespace shared_folder;

const char kNew[] = "the new list\n";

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

} // namespace
