// The safe writer: the bytes saved, the permissions and links kept, and
// failures that leave the earlier file as it was and nothing else behind.
#include "SafeFileWriter.h"
#include "ExportSupport.h"
#include "TestFiles.h"
#include "TestHooks.h"

#include <gtest/gtest.h>

#include <climits>
#include <fcntl.h>
#include <sys/stat.h>

namespace fs = std::filesystem;
using quorrin::SaveFile;
using quorrin::SaveResult;
using quorrin::SaveStatus;

namespace
{

using Names = std::vector<std::string>;

mode_t ModeOf(const std::string& path)
{
    struct stat info
    {
    };
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

class ScopedUmask
{
public:
    explicit ScopedUmask(mode_t mask) : m_old(::umask(mask)) {}
    ~ScopedUmask() { ::umask(m_old); }

private:
    mode_t m_old;
};

// Saves in a child process once prepare has run there.
SaveResult SavePrepared(const std::string& path, const std::string& bytes,
                        const std::function<void()>& prepare)
{
    SaveResult result{SaveStatus::Ok, -1};
    EXPECT_TRUE(::SaveInChild(
        path, bytes,
        [&prepare] {
            prepare();
            return true;
        },
        result));
    return result;
}

// Saves in a child process whose files may not grow past limit bytes.
SaveResult SaveInChild(const std::string& path, const std::string& bytes, rlim_t limit)
{
    return SavePrepared(path, bytes, [limit] { LimitFileSizeInChild(limit); });
}

TEST(SafeFileWriter, PiecesInOrderBecomeTheWholeFile)
{
    TempDir dir;
    const std::string path = dir.Write("list.txt", "an earlier and much longer text\n");
    const SaveResult result = SaveFile(path.c_str(), {"CHAT", "", "STR\n\t\xE9\n"});
    EXPECT_EQ(result.status, SaveStatus::Ok);
    EXPECT_EQ(result.error, 0);
    EXPECT_EQ(ReadBytes(path), "CHATSTR\n\t\xE9\n");
    EXPECT_EQ(FolderNames(dir.Path()), Names{"list.txt"});
}

TEST(SafeFileWriter, NewFileGetsTheUmaskAppliedTo0666)
{
    const struct
    {
        mode_t umask;
        mode_t mode;
    } cases[] = {{022, 0644}, {027, 0640}, {077, 0600}, {0, 0666}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.umask);
        TempDir dir;
        const std::string path = dir / "list.txt";
        {
            ScopedUmask mask(c.umask);
            ASSERT_EQ(SaveFile(path.c_str(), {"x\n"}).status, SaveStatus::Ok);
        }
        EXPECT_EQ(ModeOf(path), c.mode);
    }
}

TEST(SafeFileWriter, ReplacedFileKeepsItsMode)
{
    // A umask that would change every one of these modes on a new file.
    ScopedUmask mask(077);
    for (const mode_t mode : {0644, 0640, 0604, 0755, 0600})
    {
        SCOPED_TRACE(mode);
        TempDir dir;
        const std::string path = dir.Write("list.txt", "earlier\n");
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        ASSERT_EQ(SaveFile(path.c_str(), {"new\n"}).status, SaveStatus::Ok);
        EXPECT_EQ(ReadBytes(path), "new\n");
        EXPECT_EQ(ModeOf(path), mode);
    }
}

TEST(SafeFileWriter, LinksStayAndTheFileTheyReachIsReplaced)
{
    TempDir dir;
    fs::create_directory(dir.Path() / "real");
    const std::string real = dir.Write("real/list.txt", "earlier\n");
    ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
    // A chain of relative links, each resolved from its own folder.
    fs::create_symlink("real/list.txt", dir.Path() / "list.txt");
    fs::create_symlink("../list.txt", dir.Path() / "real/chain.txt");

    ASSERT_EQ(SaveFile((dir / "real/chain.txt").c_str(), {"new\n"}).status, SaveStatus::Ok);
    EXPECT_EQ(ReadBytes(real), "new\n");
    EXPECT_EQ(ModeOf(real), 0640u);
    EXPECT_EQ(fs::read_symlink(dir.Path() / "list.txt"), "real/list.txt");
    EXPECT_EQ(fs::read_symlink(dir.Path() / "real/chain.txt"), "../list.txt");
    EXPECT_EQ(FolderNames(dir.Path()), (Names{"list.txt", "real"}));
    EXPECT_EQ(FolderNames(dir.Path() / "real"), (Names{"chain.txt", "list.txt"}));
}

TEST(SafeFileWriter, DanglingLinkGetsItsFileCreated)
{
    TempDir dir;
    fs::create_directory(dir.Path() / "real");
    fs::create_symlink("real/list.txt", dir.Path() / "list.txt");
    ASSERT_EQ(SaveFile((dir / "list.txt").c_str(), {"new\n"}).status, SaveStatus::Ok);
    EXPECT_TRUE(fs::is_symlink(dir.Path() / "list.txt"));
    EXPECT_EQ(ReadBytes(dir / "real/list.txt"), "new\n");
    EXPECT_EQ(FolderNames(dir.Path() / "real"), Names{"list.txt"});
}

TEST(SafeFileWriter, TargetsThatCannotBeOpenedAreOpenFailures)
{
    const struct
    {
        const char* target;
        int error;
    } cases[] = {
        {"missing/list.txt", ENOENT}, {"folder", EISDIR}, {"link-to-folder", EISDIR},
        {"file/list.txt", ENOTDIR},   {"", ENOENT},
    };
    TempDir dir;
    fs::create_directory(dir.Path() / "folder");
    fs::create_directory_symlink("folder", dir.Path() / "link-to-folder");
    dir.Write("file", "earlier\n");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.target);
        const std::string path = *c.target ? dir / c.target : "";
        const SaveResult result = SaveFile(path.c_str(), {"new\n"});
        EXPECT_EQ(result.status, SaveStatus::OpenError);
        EXPECT_EQ(result.error, c.error);
    }
    EXPECT_EQ(FolderNames(dir.Path()), (Names{"file", "folder", "link-to-folder"}));
    EXPECT_TRUE(fs::is_empty(dir.Path() / "folder"));
    EXPECT_EQ(ReadBytes(dir / "file"), "earlier\n");
}

TEST(SafeFileWriter, WriteCutShortLeavesTheEarlierFileAndNoTemporaryFile)
{
    TempDir dir;
    const std::string path = dir.Write("list.txt", "earlier\n");
    ASSERT_EQ(::chmod(path.c_str(), 0604), 0);
    const SaveResult result = SaveInChild(path, std::string(std::size_t{64} * 1024, 'c'), 4096);
    EXPECT_EQ(result.status, SaveStatus::WriteError);
    EXPECT_EQ(result.error, EFBIG);
    EXPECT_EQ(ReadBytes(path), "earlier\n");
    EXPECT_EQ(ModeOf(path), 0604u);
    EXPECT_EQ(FolderNames(dir.Path()), Names{"list.txt"});
}

// Whatever the new file is called while it is written, and whether the
// process may link it by its descriptor or only through /proc, a target
// whose path is as long as the system allows can be created and replaced.
TEST(SafeFileWriter, PathsAtTheLengthLimitAreSaved)
{
    for (const bool named : {false, true})
        for (const bool ordinaryUser : {false, true})
        {
            // Not root: the process is an ordinary user's already.
            if (ordinaryUser && ::geteuid() != 0)
                continue;
            // PATH_MAX counts the closing NUL.
            for (const std::size_t length : {PATH_MAX - 1u, PATH_MAX - 5u, PATH_MAX - 10u})
            {
                SCOPED_TRACE(std::to_string(length) + (named ? " bytes, named" : " bytes") +
                             (ordinaryUser ? ", ordinary user" : ""));
                TempDir dir;
                ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
                std::string path = dir.Path().string();
                // Folders of 150 bytes, then a name short enough that a
                // temporary name beside it would be longer.
                while (length - path.size() > 180)
                {
                    path += '/' + std::string(150, 'd');
                    ASSERT_EQ(::mkdir(path.c_str(), 0755), 0) << path.size();
                }
                const std::string folder = path;
                if (ordinaryUser)
                {
                    ASSERT_EQ(::chown(folder.c_str(), kOrdinaryUser, kOrdinaryGroup), 0);
                }
                path += '/' + std::string(length - path.size() - 1, 'f');
                ASSERT_EQ(path.size(), length);
                for (const char* text : {"first\n", "second\n"})
                {
                    SaveResult result{SaveStatus::Ok, -1};
                    ASSERT_TRUE(::SaveInChild(
                        path, text,
                        [named, ordinaryUser] {
                            if (named)
                                ::setenv("QUORRIN_TEST_SAVE_NAMED", "1", 1);
                            return !ordinaryUser || BecomeOrdinaryUser();
                        },
                        result));
                    EXPECT_EQ(result.status, SaveStatus::Ok);
                    EXPECT_EQ(result.error, 0);
                    EXPECT_EQ(ReadBytes(path), text);
                }
                EXPECT_EQ(FolderNames(folder), Names{path.substr(folder.size() + 1)});
            }
        }
}

// A save whose process is told to take a way at a test point: the close of
// a file rewritten in place failing (a write deferred to it), a file system
// refusing a new file's mode.
SaveResult SaveAnswering(const std::string& path, const std::string& bytes, std::string_view point)
{
    return SavePrepared(path, bytes, [point] {
        ::umask(022);
        quorrin::testhooks::SetObserver([point](std::string_view at) { return at == point; });
    });
}

TEST(SafeFileWriter, FailedCloseOfARewriteInPlacePutsTheEarlierBytesBack)
{
    TempDir dir;
    const std::string target = dir.Write("list.txt", "earlier\n");
    ASSERT_EQ(::link(target.c_str(), (dir / "other.txt").c_str()), 0);
    const SaveResult result = SaveAnswering(target, "new\n", quorrin::testhooks::kSaveCloseFails);
    EXPECT_EQ(result.status, SaveStatus::WriteError);
    EXPECT_EQ(result.error, EIO);
    EXPECT_EQ(ReadBytes(target), "earlier\n");
    EXPECT_EQ(ReadBytes(dir / "other.txt"), "earlier\n");
}

// Where the file system keeps no modes (FAT through FUSE refuses fchmod), a
// replaced file is saved without one, as cp saves there; but never so that
// the new file is open to more than the earlier one was: that one is then
// rewritten in place.
TEST(SafeFileWriter, FileSystemWithoutModesSavesWithoutWideningAccess)
{
    const struct
    {
        mode_t earlier;
        bool replaced; // a new file takes its place, else it is rewritten
    } cases[] = {{0644, true}, {0600, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.earlier);
        TempDir dir;
        const std::string target = dir.Write("list.txt", "earlier\n");
        ASSERT_EQ(::chmod(target.c_str(), c.earlier), 0);
        struct stat before = {};
        ASSERT_EQ(::stat(target.c_str(), &before), 0);
        const SaveResult result = SaveAnswering(target, "new\n",
                                                quorrin::testhooks::kSaveModeRefused);
        EXPECT_EQ(result.status, SaveStatus::Ok);
        EXPECT_EQ(result.error, 0);
        EXPECT_EQ(ReadBytes(target), "new\n");
        struct stat after = {};
        ASSERT_EQ(::stat(target.c_str(), &after), 0);
        EXPECT_EQ(after.st_mode & 07777, c.earlier);
        EXPECT_EQ(after.st_ino != before.st_ino, c.replaced);
        EXPECT_EQ(FolderNames(dir.Path()), Names{"list.txt"});
    }
}

TEST(SafeFileWriter, FifoIsWrittenDirectlyAndNeverWaitedOn)
{
    TempDir dir;
    const std::string path = dir / "fifo";
    ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);

    // Nobody reads: a failure at once, not a wait for a reader.
    SaveResult result = SaveFile(path.c_str(), {"new\n"});
    EXPECT_EQ(result.status, SaveStatus::OpenError);
    EXPECT_EQ(result.error, ENXIO);

    const int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    result = SaveFile(path.c_str(), {"new", "\n"});
    EXPECT_EQ(result.status, SaveStatus::Ok);
    EXPECT_EQ(ReadFromStart(reader), "new\n");
    ::close(reader);
    EXPECT_TRUE(fs::is_fifo(path));
    EXPECT_EQ(FolderNames(dir.Path()), Names{"fifo"});
}

} // namespace
