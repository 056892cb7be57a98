// Saves as an ordinary user: what that user may not write is refused, and
// where a new file in the target's place would lose its owner, its group or
// its other names, or cannot be made in a read-only folder, the target is
// rewritten in place, its earlier bytes put back when a write fails. A file
// replaced keeps its access list and extended attributes.
#include "ExportSupport.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/xattr.h>

#include <cstdint>
#include <cstring>
#include <map>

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
    const struct
    {
        const char* what;
        uid_t folderOwner;
        bool exists;
        uid_t fileOwner;
        gid_t fileGroup;
        mode_t fileMode;
        bool secondName; // another hard link to the file
        int error;       // 0: saved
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
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const fs::path folder = dir.Path() / c.what;
        fs::create_directory(folder);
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

        SaveResult result{SaveStatus::Ok, -1};
        if (!SaveInChild(target, kNew, BecomeOrdinaryUser, result))
            GTEST_SKIP() << "cannot run a save as user " << kUser << " here";

        if (c.error)
        {
            EXPECT_EQ(result.status, SaveStatus::OpenError);
            EXPECT_EQ(result.error, c.error);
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
        EXPECT_EQ(after.st_ino == before.st_ino, c.inPlace);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_gid, before.st_gid);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_nlink, before.st_nlink);
        if (c.secondName)
        {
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
    ASSERT_EQ(::link(target.c_str(), other.c_str()), 0);
    SaveResult result{SaveStatus::Ok, -1};
    ASSERT_TRUE(SaveInChild(
        target, std::string(std::size_t{64} * 1024, 'c'),
        [] {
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

// An access list as the kernel keeps it in "system.posix_acl_access" (and a
// folder's default one in "system.posix_acl_default"): the owner may read
// and write, so may the user named, the owning group nothing, the mask
// read and write, others nothing.
std::string AccessList(uid_t named)
{
    const std::uint16_t kUserObj = 0x01, kUserNamed = 0x02, kGroupObj = 0x04, kMask = 0x10,
                        kOther = 0x20, kRw = 6, kNone = 0;
    const struct
    {
        std::uint16_t tag, perm;
        std::uint32_t id;
    } entries[] = {{kUserObj, kRw, ~0u},
                   {kUserNamed, kRw, named},
                   {kGroupObj, kNone, ~0u},
                   {kMask, kRw, ~0u},
                   {kOther, kNone, ~0u}};
    std::string list(4, '\0');
    const std::uint32_t version = 2;
    std::memcpy(list.data(), &version, 4);
    for (const auto& e : entries)
    {
        char entry[8];
        std::memcpy(entry, &e.tag, 2);
        std::memcpy(entry + 2, &e.perm, 2);
        std::memcpy(entry + 4, &e.id, 4);
        list.append(entry, 8);
    }
    return list;
}

using Attributes = std::map<std::string, std::string>;

// A file's extended attributes but its security label, which each file gets
// from the system.
Attributes AttributesOf(const std::string& path)
{
    Attributes attributes;
    char names[4096];
    const ssize_t size = ::listxattr(path.c_str(), names, sizeof names);
    for (ssize_t at = 0; at < size; at += static_cast<ssize_t>(std::strlen(names + at)) + 1)
    {
        const std::string name = names + at;
        if (name.rfind("security.", 0) == 0)
            continue;
        char value[4096];
        const ssize_t got = ::getxattr(path.c_str(), name.c_str(), value, sizeof value);
        attributes[name] = got < 0 ? "?" : std::string(value, static_cast<std::size_t>(got));
    }
    return attributes;
}

// Replaced by a new file, a list keeps its access list and attributes, so its
// group gains nothing from the list's mask; one that had no access list gets
// none from its folder's default list, which still applies to a new file.
TEST(SavePermissions, ReplacedFileKeepsItsAccessListAndAttributes)
{
    const uid_t daemon = 1;
    TempDir dir;
    const std::string probe = dir.Write("probe", "");
    if (::setxattr(probe.c_str(), "system.posix_acl_access", AccessList(daemon).data(),
                   AccessList(daemon).size(), 0) != 0 ||
        ::setxattr(probe.c_str(), "user.probe", "1", 1, 0) != 0)
        GTEST_SKIP() << "the file system here keeps no access lists or user attributes: "
                     << std::strerror(errno);
    ::unlink(probe.c_str());

    const struct
    {
        const char* what;
        bool folderDefault; // the folder has a default access list
        bool exists;
        bool listed; // the earlier file has an access list and an attribute
    } cases[] = {
        {"listed file", false, true, true},
        {"listed file, folder with a default list", true, true, true},
        {"plain file, folder with a default list", true, true, false},
        {"new file, folder with a default list", true, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const fs::path folder = dir.Path() / c.what;
        fs::create_directory(folder);
        if (c.folderDefault)
        {
            ASSERT_EQ(::setxattr(folder.c_str(), "system.posix_acl_default",
                                 AccessList(daemon).data(), AccessList(daemon).size(), 0),
                      0);
        }
        const std::string target = (folder / "list.txt").string();
        struct stat before = {};
        Attributes earlier;
        if (c.exists)
        {
            dir.Write(std::string(c.what) + "/list.txt", kEarlier);
            ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
            if (c.listed)
            {
                ASSERT_EQ(::setxattr(target.c_str(), "system.posix_acl_access",
                                     AccessList(daemon).data(), AccessList(daemon).size(), 0),
                          0);
                ASSERT_EQ(::setxattr(target.c_str(), "user.origin", "kept", 4, 0), 0);
            }
            else
            {
                // Whatever the folder's default list gave it, none now.
                ::removexattr(target.c_str(), "system.posix_acl_access");
                ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
            }
            before = StatOf(target);
            earlier = AttributesOf(target);
        }

        const SaveResult result = quorrin::SaveFile(target.c_str(), {kNew});
        EXPECT_EQ(result.status, SaveStatus::Ok);
        EXPECT_EQ(ReadBytes(target), kNew);
        const struct stat after = StatOf(target);
        if (!c.exists)
        {
            EXPECT_EQ(AttributesOf(target).count("system.posix_acl_access"), 1u);
            continue;
        }
        EXPECT_NE(after.st_ino, before.st_ino) << "replaced, not rewritten";
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(AttributesOf(target), earlier);
    }
}

} // namespace
