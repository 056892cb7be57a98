// quorrin-commands' exit status and its walk of folders with -r and -R, side
// by side with grep's on the same tree: `quorrin-commands -c ARGS` is run
// with `grep -c --include=*.[iI][pP][tT] CHATSTR ARGS` (.ipt in any case),
// with the same standard input, FIFO or pipe, each script holding one
// command on each line that names CHATSTR, so that both print the same
// counts, exit the same and report the same failures. Where this tool
// differs from grep on purpose, the case says why and what it does instead.
#include "RunProgram.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{

std::string Commands(int count)
{
    std::string script = "; a script\n";
    for (int i = 0; i < count; ++i)
        script += "CHATSTR \"w" + std::to_string(i) + "\" == IF { \"hi\" LOCALMSG }\n";
    return script;
}

// A chain of folders whose whole path is longer than the system takes,
// deeper than the walk keeps folders open: a script at its bottom, and one
// in a folder far up that comes after the chain in the walk.
constexpr int kDeepLevels = 80;
const std::string kDeepName(60, 'd');

std::string GrepProgram()
{
    for (const char* candidate : {"/usr/bin/grep", "/bin/grep"})
        if (::access(candidate, X_OK) == 0)
            return candidate;
    return "";
}

// Sorted lines, a program's name for itself made this one's: the walk orders
// differ (grep's follows the folder's, this one byte order).
std::vector<std::string> Lines(const std::string& text, const std::string& program = "")
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
    {
        if (!program.empty() && line.rfind(program + ": ", 0) == 0)
            line = "quorrin-commands: " + line.substr(program.size() + 2);
        lines.push_back(line);
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

// What a case's run is fed: standard input as the test's own, a.ipt on
// standard input, a terminal as standard input, a.ipt's bytes waiting in
// fifo.ipt, or in a pipe at /dev/fd/9 (as the shell's <(cat a.ipt) is),
// which pipe.ipt leads to (grep's --include takes named files too).
enum class Feed
{
    None,
    Input,
    Terminal,
    Fifo,
    Pipe,
};

struct WalkCase
{
    const char* name;
    std::vector<std::string> args;
    // Where the case runs, in the tree.
    const char* folder = ".";
    // Empty: as grep does. Else why not, and what is done instead.
    const char* differs = "";
    int exitCode = 0;
    std::string out = {};
    std::string err = {};
    Feed feed = Feed::None;
};

void PrintTo(const WalkCase& c, std::ostream* os)
{
    *os << c.name;
}

class GrepLike : public testing::TestWithParam<WalkCase>
{
protected:
    void SetUp() override
    {
        const fs::path root = m_dir.Path();
        for (const char* folder : {"tree", "tree/a", "tree/folder.ipt", "elsewhere", "linked",
                                   "trl", "empty", "hop", "hop/sub", "deep"})
            fs::create_directory(root / folder);
        m_dir.Write("a.ipt", Commands(2));
        m_dir.Write("none.ipt", Commands(0));
        for (const char* script :
             {"tree/B.ipt", "tree/a.ipt", "tree/a/inner.ipt", "tree/folder.ipt/deep.ipt",
              "elsewhere/e.ipt", "trl/a.ipt", "hop/sub/z.ipt"})
            m_dir.Write(script, Commands(1));
        m_dir.Write("tree/notes.txt", Commands(3));
        m_dir.Write("empty/none.ipt", Commands(0));
        // .ipt in any case; the name alone too.
        fs::create_directory(root / "cases");
        for (const char* script : {"cases/UP.IPT", "cases/Mixed.Ipt", "cases/.ipt"})
            m_dir.Write(script, Commands(1));
        for (const char* other : {"cases/up.IPT.txt", "cases/IPT", "cases/x.iptx"})
            m_dir.Write(other, Commands(1));
        // Met on the way: links to a script, back up, out of the tree and to
        // nothing, a FIFO and a socket.
        fs::create_symlink("../a.ipt", root / "tree/linked.ipt");
        fs::create_directory_symlink(".", root / "tree/loop");
        fs::create_directory_symlink("../elsewhere", root / "tree/outside");
        fs::create_symlink("nowhere.ipt", root / "tree/dangling.ipt");
        ASSERT_EQ(::mkfifo((root / "tree/fifo.ipt").c_str(), 0644), 0);
        MakeSocket(root / "tree/sock.ipt");
        // Links only, for -R.
        fs::create_symlink("../a.ipt", root / "linked/to-a.ipt");
        fs::create_directory_symlink(".", root / "linked/loop");
        fs::create_directory_symlink("../elsewhere", root / "linked/out");
        // Named on the command line.
        fs::create_symlink("nowhere.ipt", root / "dangling.ipt");
        ASSERT_EQ(::mkfifo((root / "fifo.ipt").c_str(), 0644), 0);
        fs::create_symlink("/dev/fd/9", root / "pipe.ipt");
        MakeDeepChain();
        fs::create_directory_symlink("../../deep/" + kDeepName, root / "hop/sub/in");
    }

    void TearDown() override
    {
        // Past the limit on paths, the folder's own removal cannot reach.
        const int deep = ::open((m_dir / "deep").c_str(), O_RDONLY | O_DIRECTORY);
        ASSERT_GE(deep, 0);
        RemoveChain(deep);
        ::close(deep);
    }

    ProgramResult Run(const std::string& program, const std::vector<std::string>& args,
                      const char* folder, Feed feed = Feed::None) const
    {
        const std::string where = (m_dir.Path() / folder).string();
        const std::string fifo = (m_dir / "fifo.ipt");
        const std::string bytes = Commands(2);
        return RunProgram(program, args, [&] {
            if (::chdir(where.c_str()) != 0)
                ::_exit(126);
            Prepare(feed, fifo, bytes);
        });
    }

    TempDir m_dir;

private:
    // In the child. The bytes wait in the FIFO or pipe, its writer gone, so
    // that a program reads them all and then the end, whenever it opens it:
    // an end of the FIFO held open at fd 9 keeps them there.
    static void Prepare(Feed feed, const std::string& fifo, const std::string& bytes)
    {
        int writer = -1;
        switch (feed)
        {
        case Feed::None:
            return;
        case Feed::Input:
            if (::dup2(::open("a.ipt", O_RDONLY), STDIN_FILENO) < 0)
                ::_exit(126);
            return;
        case Feed::Terminal:
            UseTerminalAsStandardInput();
            return;
        case Feed::Fifo:
            if (::dup2(::open(fifo.c_str(), O_RDONLY | O_NONBLOCK), 9) < 0)
                ::_exit(126);
            writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            break;
        case Feed::Pipe:
            int ends[2];
            if (::pipe(ends) != 0 || ::dup2(ends[0], 9) < 0)
                ::_exit(126);
            writer = ends[1];
            break;
        }
        if (writer < 0 ||
            ::write(writer, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
            ::_exit(126);
        ::close(writer);
    }

    static void MakeSocket(const fs::path& path)
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        ASSERT_LT(path.string().size(), sizeof address.sun_path);
        std::strcpy(address.sun_path, path.c_str());
        EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ::close(fd);
    }

    void MakeDeepChain() const
    {
        int fd = ::open((m_dir / "deep").c_str(), O_RDONLY | O_DIRECTORY);
        ASSERT_GE(fd, 0);
        for (int level = 1; level <= kDeepLevels; ++level)
        {
            ASSERT_EQ(::mkdirat(fd, kDeepName.c_str(), 0755), 0);
            const int next = ::openat(fd, kDeepName.c_str(), O_RDONLY | O_DIRECTORY);
            ::close(fd);
            ASSERT_GE(next, 0);
            fd = next;
            if (level == 9)
                WriteAt(fd, "z.ipt", Commands(1));
        }
        WriteAt(fd, "d.ipt", Commands(1));
        ::close(fd);
    }

    static void WriteAt(int folder, const char* name, const std::string& bytes)
    {
        const int fd = ::openat(folder, name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        ::close(fd);
    }

    static void RemoveChain(int folder)
    {
        ::unlinkat(folder, "z.ipt", 0);
        ::unlinkat(folder, "d.ipt", 0);
        const int next = ::openat(folder, kDeepName.c_str(), O_RDONLY | O_DIRECTORY);
        if (next < 0)
            return;
        RemoveChain(next);
        ::close(next);
        ::unlinkat(folder, kDeepName.c_str(), AT_REMOVEDIR);
    }
};

// The deep chain's scripts as shown, below the folder given.
std::string DeepPath(const std::string& top, int levels, const char* script)
{
    std::string path = top;
    for (int level = 0; level < levels; ++level)
        path += "/" + kDeepName;
    return path + "/" + script;
}

TEST_P(GrepLike, ExitsAndWalksAsGrepDoes)
{
    const WalkCase& c = GetParam();
    std::vector<std::string> args = {"-c"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ProgramResult ours = Run(CommandsProgram(), args, c.folder, c.feed);
    if (*c.differs)
    {
        EXPECT_EQ(ours.exitCode, c.exitCode) << ours.err;
        EXPECT_EQ(ours.out, c.out);
        EXPECT_EQ(ours.err, c.err);
        return;
    }
    const std::string grep = GrepProgram();
    if (grep.empty())
        GTEST_SKIP() << "no grep to compare with";
    std::vector<std::string> grepArgs = {"-c", "--include=*.[iI][pP][tT]", "-e", "CHATSTR"};
    grepArgs.insert(grepArgs.end(), c.args.begin(), c.args.end());
    const ProgramResult theirs = Run(grep, grepArgs, c.folder, c.feed);
    ASSERT_GE(theirs.exitCode, 0) << "grep did not end";
    EXPECT_EQ(ours.exitCode, theirs.exitCode) << ours.err;
    EXPECT_EQ(Lines(ours.out), Lines(theirs.out));
    EXPECT_EQ(Lines(ours.err), Lines(theirs.err, grep));
}

// A usage error's last line, where the help is, as grep gives it.
TEST_F(GrepLike, UsageErrorsEndAsGrepsDo)
{
    const std::string grep = GrepProgram();
    if (grep.empty())
        GTEST_SKIP() << "no grep to compare with";
    for (const char* option : {"-k", "--bogus"})
    {
        const ProgramResult ours = Run(CommandsProgram(), {option, "a.ipt"}, ".");
        const ProgramResult theirs = Run(grep, {option, "CHATSTR", "a.ipt"}, ".");
        EXPECT_EQ(ours.exitCode, theirs.exitCode) << option;
        EXPECT_EQ(ours.out, theirs.out) << option;
        std::string theirLast = theirs.err.substr(theirs.err.rfind('\n', theirs.err.size() - 2) +
                                                  1);
        const std::string name = fs::path(grep).filename().string();
        theirLast.replace(theirLast.find("'" + name + " "), name.size() + 1, "'quorrin-commands");
        EXPECT_EQ(ours.err.substr(ours.err.rfind('\n', ours.err.size() - 2) + 1), theirLast)
            << option;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cli, GrepLike,
    testing::Values(
        // The exit status: 0 listed, 1 none, 2 on an error, the others
        // listed all the same.
        WalkCase{"CommandsFound", {"a.ipt", "none.ipt"}},
        WalkCase{"NoneFound", {"none.ipt", "empty/none.ipt"}},
        WalkCase{"AnErrorAmongScripts", {"a.ipt", "missing.ipt", "none.ipt"}},
        WalkCase{"AnErrorAndNoneFound", {"none.ipt", "missing.ipt"}},
        // Walking: links, FIFOs and sockets met on the way left out.
        WalkCase{"Recursive", {"-r", "tree"}}, WalkCase{"RecursiveNoneFound", {"-r", "empty"}},
        WalkCase{"RecursiveFollowsALinkNamed", {"-r", "tree/outside", "tree/linked.ipt"}},
        WalkCase{"RecursiveWithoutAFolderWalksTheCurrentOne", {"-r"}, "trl"},
        WalkCase{"RecursiveInTheCurrentFolderNamed", {"-r", "."}, "trl"},
        WalkCase{"RecursiveDoubledSlash", {"-r", "trl//"}},
        WalkCase{"RecursiveDeeperThanPathsGo", {"-r", "deep"}},
        WalkCase{"NamedDanglingLink", {"-r", "dangling.ipt", "a.ipt"}},
        WalkCase{"NamedSocket", {"-r", "tree/sock.ipt"}},
        // Following links, each folder once on a path.
        WalkCase{"DereferenceRecursive", {"-R", "linked"}},
        WalkCase{"DereferenceRecursiveLongName", {"--dereference-recursive", "linked", "trl"}},
        WalkCase{"RecursiveTakesIptInAnyCase", {"-r", "cases"}},
        // -h leaves the names out.
        WalkCase{"NoFileName", {"-h", "a.ipt", "none.ipt"}},
        WalkCase{"NoFileNameLong", {"none.ipt", "--no-filename", "a.ipt"}},
        // Standard input when no script is named; -r without a folder
        // walks the current one all the same.
        WalkCase{"NoScriptReadsStandardInput", {"-H"}, ".", "", 0, "", "", Feed::Input},
        WalkCase{"RecursiveWithoutAFolderIgnoresStandardInput",
                 {"-r"},
                 "trl",
                 "",
                 0,
                 "",
                 "",
                 Feed::Input},
        // A pipe named is read as standard input is; with -r too.
        WalkCase{"NamedPipe", {"pipe.ipt", "none.ipt"}, ".", "", 0, "", "", Feed::Pipe},
        WalkCase{
            "NamedPipeWithRecursion", {"-H", "-r", "pipe.ipt"}, ".", "", 0, "", "", Feed::Pipe},
        // On purpose.
        WalkCase{"AFolderWithoutRecursion",
                 {"tree", "a.ipt"},
                 ".",
                 "grep counts 0 for a folder it reports; what is not read is not counted",
                 2,
                 "a.ipt:2\n",
                 "quorrin-commands: tree: Is a directory\n"},
        WalkCase{"NamedFifoWithoutAWriter",
                 {"fifo.ipt", "a.ipt"},
                 ".",
                 "grep would wait for a writer; with none the FIFO is an empty script at once",
                 0,
                 "fifo.ipt:0\na.ipt:2\n",
                 ""},
        WalkCase{"NamedFifoWithItsBytesWaiting",
                 {"fifo.ipt", "-r", "none.ipt", "fifo.ipt"},
                 ".",
                 "grep waits in its open for a writer to come; the bytes are read at once",
                 0,
                 "fifo.ipt:2\nnone.ipt:0\nfifo.ipt:0\n",
                 "",
                 Feed::Fifo},
        WalkCase{"NoScriptAtATerminal",
                 {},
                 ".",
                 "grep would wait for a script typed at the terminal; that is a usage error",
                 2,
                 "",
                 "quorrin-commands: no script given\n"
                 "Try 'quorrin-commands --help' for more information.\n",
                 Feed::Terminal},
        WalkCase{"UsageError",
                 {"-k", "a.ipt"},
                 ".",
                 "grep words the reason its own way, and prints its usage line before the "
                 "hint; the hint is the same (UsageErrorsEndAsGrepsDo)",
                 2,
                 "",
                 "quorrin-commands: unknown option '-k'\n"
                 "Try 'quorrin-commands --help' for more information.\n"},
        WalkCase{"DereferenceRecursivePassesOverWhatIsNoScript",
                 {"-R", "tree"},
                 ".",
                 "grep -R reads a FIFO met on the way and reports a link leading nowhere",
                 0,
                 "tree/B.ipt:1\ntree/a.ipt:1\ntree/a/inner.ipt:1\ntree/folder.ipt/deep.ipt:1\n"
                 "tree/linked.ipt:2\ntree/outside/e.ipt:1\n",
                 "quorrin-commands: tree/loop: warning: recursive directory loop\n"},
        WalkCase{"DereferenceRecursiveDeeperThanPathsGo",
                 {"-R", "hop"},
                 ".",
                 "grep -R names what it opens by whole paths, which the system refuses past "
                 "its limit",
                 0,
                 DeepPath("hop/sub/in", kDeepLevels - 1, "d.ipt:1\n") +
                     DeepPath("hop/sub/in", 8, "z.ipt:1\n") + "hop/sub/z.ipt:1\n"}),
    [](const testing::TestParamInfo<WalkCase>& info) { return std::string(info.param.name); });

} // namespace
