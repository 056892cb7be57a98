// The safe writer and quorrin-commands -o: the bytes saved, the permissions
// and links kept, and failures that leave the earlier file as it was and
// nothing else behind.
#include "ExportSupport.h"
#include "SafeFileWriter.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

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

// Saves in a child process whose files may not grow past limit bytes.
SaveResult SaveInChild(const std::string& path, const std::string& bytes, rlim_t limit)
{
    int channel[2];
    if (::pipe(channel) != 0)
        return {SaveStatus::Ok, -1};
    const pid_t pid = ::fork();
    if (pid == 0)
    {
        LimitFileSizeInChild(limit);
        const SaveResult result = SaveFile(path.c_str(), {bytes});
        const bool sent = ::write(channel[1], &result, sizeof result) == sizeof result;
        ::_exit(sent ? 0 : 1);
    }
    ::close(channel[1]);
    SaveResult result{SaveStatus::Ok, -1};
    const bool received = ::read(channel[0], &result, sizeof result) == sizeof result;
    ::close(channel[0]);
    EXPECT_EQ(pid < 0 ? -1 : WaitForChild(pid), 0);
    EXPECT_TRUE(received);
    return result;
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

const char kScript[] = "ON OUTCHAT {\r\n  CHATSTR \"hi\" == IF { \"hello\" SAY }\r\n"
                       "  chatstr\r\n\"caf\xE9\" == IF { \"bye\" LOCALMSG }\n}\n";

TEST(CliOutput, FileHoldsWhatStandardOutputShows)
{
    const std::vector<std::vector<std::string>> optionSets = {{"-o"}, {"--output"}, {"-n", "-o"}};
    for (const std::vector<std::string>& options : optionSets)
    {
        SCOPED_TRACE(options.back() + (options.size() > 1 ? " with " + options.front() : ""));
        TempDir dir;
        const std::string script = dir.Write("quorrin.ipt", kScript);
        const std::string list = dir.Write("list.txt", std::string(1000, 'e'));
        std::vector<std::string> args(options.begin(), options.end() - 1);
        args.push_back(script);
        const ProgramResult printed = RunCommands(args);
        ASSERT_EQ(printed.exitCode, 0) << printed.err;
        ASSERT_NE(printed.out, "");

        args.insert(args.end() - 1, {options.back(), list});
        const ProgramResult saved = RunCommands(args);
        EXPECT_EQ(saved.exitCode, 0) << saved.err;
        EXPECT_EQ(saved.out, "");
        EXPECT_EQ(saved.err, "");
        EXPECT_EQ(ReadBytes(list), printed.out);
        EXPECT_EQ(FolderNames(dir.Path()), (Names{"list.txt", "quorrin.ipt"}));
    }
}

TEST(CliOutput, FailedSaveNamesTheFileAndTheReason)
{
    const struct
    {
        const char* script;
        const char* target;
        rlim_t fileSizeLimit;
        const char* named; // the file the message is about
        const char* reason;
    } cases[] = {
        {"big.ipt", "missing/list.txt", RLIM_INFINITY, "missing/list.txt",
         "No such file or directory"},
        {"big.ipt", "folder", RLIM_INFINITY, "folder", "Is a directory"},
        {"big.ipt", "list.txt", 4096, "list.txt", "File too large"},
        {"none.ipt", "list.txt", RLIM_INFINITY, "none.ipt", "No such file or directory"},
    };
    TempDir dir;
    std::string script;
    for (int i = 0; i < 400; ++i)
        script += "CHATSTR \"word" + std::to_string(i) + "\" == IF { \"hi\" LOCALMSG }\n";
    dir.Write("big.ipt", script);
    dir.Write("list.txt", "earlier\n");
    fs::create_directory(dir.Path() / "folder");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.target);
        const std::string target = dir / c.target;
        const ProgramResult result = RunCommands({"-o", target, dir / c.script}, c.fileSizeLimit);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "quorrin-commands: " + (dir / c.named) + ": " + c.reason + "\n");
    }
    EXPECT_EQ(ReadBytes(dir / "list.txt"), "earlier\n");
    EXPECT_EQ(FolderNames(dir.Path()), (Names{"big.ipt", "folder", "list.txt"}));
    EXPECT_TRUE(fs::is_empty(dir.Path() / "folder"));
}

TEST(CliOutput, OutputWithoutFileIsAUsageError)
{
    for (const char* option : {"-o", "--output"})
    {
        const ProgramResult result = RunCommands({option});
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(
            result.err,
            std::string("quorrin-commands: option '") + option +
                "' needs a FILE\nusage: quorrin-commands [-n | -c] [-r] [-o FILE] SCRIPT...\n");
    }
}

} // namespace
