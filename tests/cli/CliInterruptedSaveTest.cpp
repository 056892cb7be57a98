// quorrin-commands -o stopped by a signal while it writes the new file: the
// earlier file stays exactly as it was and nothing else is left beside it,
// whether the new file has no name yet or, where the file system refuses
// that, a name that the handler of the stop signals removes.
#include "ExportSupport.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace
{

using Names = std::vector<std::string>;

const char kEarlier[] = "earlier\n";

// Whether a file without a name can be made in folder.
bool TakesUnnamedFiles(const fs::path& folder)
{
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

// Starts the test build of quorrin-commands on args once prepare has run in
// the child, and returns its pid once it has stopped at a pause point (or -1).
pid_t StartStopped(const std::vector<std::string>& args, const std::function<void()>& prepare)
{
    static_cast<void>(std::fflush(nullptr));
    const pid_t pid = ::fork();
    if (pid == 0)
    {
        prepare();
        std::vector<char*> argv{const_cast<char*>(CommandsTestBuild().c_str())};
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    if (!WaitUntilStopped(pid))
    {
        ADD_FAILURE() << "the save did not stop at its pause point";
        return -1;
    }
    return pid;
}

// Stopped in the middle of writing the new file.
pid_t StartPausedSave(const std::vector<std::string>& args, bool named, bool ignoreHangUp)
{
    return StartStopped(args, [named, ignoreHangUp] {
        PrepareStoppableSave(named);
        if (ignoreHangUp)
            std::signal(SIGHUP, SIG_IGN); // as nohup leaves it
    });
}

// Stopped in the middle of rewriting its target in place.
pid_t StartPausedRewrite(const std::vector<std::string>& args)
{
    return StartStopped(args, [] {
        PrepareStoppableSave(false);
        ::setenv("QUORRIN_TEST_SAVE_PAUSE", "in-place", 1);
    });
}

TEST(InterruptedSave, LeavesTheEarlierFileAndNothingElse)
{
    const struct
    {
        const char* what;
        bool named; // the new file has a name while it is written
        int signal; // 0: continued instead, to finish the save
        bool ignoreHangUp;
        bool finishes; // the save completes despite the signal
    } cases[] = {
        {"unnamed, SIGKILL", false, SIGKILL, false, false},
        {"unnamed, SIGTERM", false, SIGTERM, false, false},
        {"unnamed, continued", false, 0, false, true},
        {"named, SIGTERM", true, SIGTERM, false, false},
        {"named, SIGINT", true, SIGINT, false, false},
        {"named, SIGHUP", true, SIGHUP, false, false},
        {"named, SIGHUP ignored", true, SIGHUP, true, true},
        {"named, continued", true, 0, false, true},
    };
    TempDir dir;
    std::string script;
    for (int i = 0; i < 2000; ++i)
        script += "CHATSTR \"word" + std::to_string(i) + "\" == IF { \"hi\" LOCALMSG }\n";
    const std::string scriptPath = dir.Write("big.ipt", script);
    const ProgramResult printed = RunCommands({scriptPath});
    ASSERT_EQ(printed.exitCode, 0) << printed.err;

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const TempDir out;
        if (!c.named && !TakesUnnamedFiles(out.Path()))
        {
            std::printf("skipped \"%s\": the file system here makes no files without a name\n",
                        c.what);
            continue;
        }
        const std::string target = out.Write("list.txt", kEarlier);
        ASSERT_EQ(::chmod(target.c_str(), 0640), 0);

        const pid_t pid = StartPausedSave({"-o", target, scriptPath}, c.named, c.ignoreHangUp);
        if (pid < 0)
            continue;
        // Half written: a named file shows beside the target, an unnamed one not.
        EXPECT_EQ(FolderNames(out.Path()).size(), c.named ? 2u : 1u);
        const int status = SignalAndReap(pid, c.signal);

        if (c.finishes)
        {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
            EXPECT_EQ(ReadBytes(target), printed.out);
        }
        else
        {
            // Ended by the signal itself, as the shell that sent it expects.
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << status;
            EXPECT_EQ(ReadBytes(target), kEarlier);
        }
        struct stat info = {};
        ASSERT_EQ(::stat(target.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0640u);
        EXPECT_EQ(FolderNames(out.Path()), Names{"list.txt"});
    }
}

bool StopSignalsAsBefore()
{
    struct sigaction action = {};
    return ::sigaction(SIGTERM, nullptr, &action) == 0 && action.sa_handler == SIG_DFL &&
           ::sigaction(SIGINT, nullptr, &action) == 0 && action.sa_handler == SIG_DFL &&
           ::sigaction(SIGHUP, nullptr, &action) == 0 && action.sa_handler == SIG_IGN;
}

// The stop signals' dispositions are the program's own again after a save
// that succeeded and after one that failed (and removed its named file).
TEST(InterruptedSave, SignalDispositionsAreRestoredAfterASave)
{
    TempDir dir;
    const std::string target = dir.Write("list.txt", kEarlier);
    const pid_t pid = ::fork();
    if (pid == 0)
    {
        ::setenv("QUORRIN_TEST_SAVE_NAMED", "1", 1);
        std::signal(SIGTERM, SIG_DFL);
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGHUP, SIG_IGN);
        if (quorrin::SaveFile(target.c_str(), {"first\n"}).status != quorrin::SaveStatus::Ok)
            ::_exit(1);
        if (!StopSignalsAsBefore())
            ::_exit(2);
        LimitFileSizeInChild(4096);
        const quorrin::SaveResult failed = quorrin::SaveFile(
            target.c_str(), {std::string(std::size_t{64} * 1024, 'c')});
        if (failed.status != quorrin::SaveStatus::WriteError || failed.error != EFBIG)
            ::_exit(3);
        ::_exit(StopSignalsAsBefore() ? 0 : 4);
    }
    ASSERT_GT(pid, 0);
    EXPECT_EQ(WaitForChild(pid), 0);
    EXPECT_EQ(ReadBytes(target), "first\n");
    EXPECT_EQ(FolderNames(dir.Path()), Names{"list.txt"});
}

// A target with a second name is rewritten in place; there is no earlier
// file to fall back on but the bytes the program keeps.
struct LinkedTarget
{
    explicit LinkedTarget(const TempDir& dir, const std::string& earlier)
        : path(dir.Write("list.txt", earlier)),
          other(dir / "other.txt")
    {
        EXPECT_EQ(::link(path.c_str(), other.c_str()), 0);
    }
    std::string path;
    std::string other;
};

std::string Lines(const char* text, int count)
{
    std::string lines;
    for (int i = 0; i < count; ++i)
        lines += text + std::to_string(i) + "\n";
    return lines;
}

std::string Script(const char* word, int commands)
{
    std::string script;
    for (int i = 0; i < commands; ++i)
        script += "CHATSTR \"" + std::string(word) + std::to_string(i) +
                  "\" == IF { \"hi\" LOCALMSG }\n";
    return script;
}

TEST(InterruptedSave, StopSignalDuringARewriteInPlacePutsTheEarlierBytesBack)
{
    TempDir dir;
    const std::string script = dir.Write("big.ipt", Script("word", 2000));
    const ProgramResult printed = RunCommands({script});
    ASSERT_EQ(printed.exitCode, 0) << printed.err;
    const std::string earlier = Lines("an earlier line ", 3000);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, 0})
    {
        SCOPED_TRACE(signal);
        const TempDir out;
        const LinkedTarget target(out, earlier);
        const pid_t pid = StartPausedRewrite({"-o", target.path, script});
        if (pid < 0)
            continue;
        ASSERT_FALSE(ReadBytes(target.path) == earlier) << "stopped before it changed anything";
        const int status = SignalAndReap(pid, signal);
        if (signal)
        {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
            EXPECT_TRUE(ReadBytes(target.path) == earlier) << "not the earlier bytes";
        }
        else
        {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
            EXPECT_TRUE(ReadBytes(target.path) == printed.out) << "not the new list";
        }
        EXPECT_TRUE(ReadBytes(target.other) == ReadBytes(target.path));
        EXPECT_EQ(FolderNames(out.Path()), (Names{"list.txt", "other.txt"}));
    }
}

// Two saves to one file with two names: the second waits until the first
// has rewritten it, and the file ends as one whole list. (Without waiting,
// the first, cutting the file to its own list's length after the second has
// cut it shorter, would leave the second's list and zeros.)
TEST(ConcurrentSaves, RewritesInPlaceOfOneFileNeverMix)
{
    TempDir dir;
    const std::string first = dir.Write("first.ipt", Script("one", 1500));
    const std::string second = dir.Write("second.ipt", Script("two", 500));
    const ProgramResult secondList = RunCommands({second});
    ASSERT_EQ(secondList.exitCode, 0) << secondList.err;
    const LinkedTarget target(dir, Lines("an earlier line ", 3000));

    const pid_t stopped = StartPausedRewrite({"-o", target.path, first});
    ASSERT_GT(stopped, 0);
    static_cast<void>(std::fflush(nullptr));
    const pid_t other = ::fork();
    if (other == 0)
    {
        ::execl(CommandsProgram().c_str(), CommandsProgram().c_str(), "-o", target.path.c_str(),
                second.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ASSERT_GT(other, 0);
    bool otherEndedMeanwhile = false;
    for (int i = 0; i < 100 && !otherEndedMeanwhile; ++i)
    {
        int status = 0;
        otherEndedMeanwhile = ::waitpid(other, &status, WNOHANG) == other;
        ::usleep(10000);
    }
    const int status = SignalAndReap(stopped, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    if (!otherEndedMeanwhile)
    {
        EXPECT_EQ(WaitForChild(other), 0);
    }
    EXPECT_FALSE(otherEndedMeanwhile) << "the second save did not wait for the first";
    EXPECT_TRUE(ReadBytes(target.path) == secondList.out) << "neither list whole";
    EXPECT_TRUE(ReadBytes(target.other) == ReadBytes(target.path));
}

} // namespace
