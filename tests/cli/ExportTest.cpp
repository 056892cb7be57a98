// quorrin-commands -o: the file holds what standard output shows, and a
// save that fails names the file and the reason and leaves the earlier file
// as it was and nothing else behind.
#include "ExportSupport.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace
{

using Names = std::vector<std::string>;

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
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "quorrin-commands: " + (dir / c.named) + ": " + c.reason + "\n");
    }
    EXPECT_EQ(ReadBytes(dir / "list.txt"), "earlier\n");
    EXPECT_EQ(FolderNames(dir.Path()), (Names{"big.ipt", "folder", "list.txt"}));
    EXPECT_TRUE(fs::is_empty(dir.Path() / "folder"));
}

// As in `quorrin-commands -o /dev/stdout s.ipt >> log`: the path names a
// descriptor the program was given, and the text goes through it, where it
// stands, leaving the file behind it in place.
TEST(CliOutput, DescriptorPathsAreWrittenThroughTheDescriptor)
{
    const struct
    {
        const char* path; // "link" is a symbolic link to /dev/stdout
        int fd;           // where the log is open in the program
        int openFlags;    // how it is open: O_APPEND, or at its end without
        const char* error;
    } cases[] = {
        {"/dev/stdout", STDOUT_FILENO, O_WRONLY | O_APPEND, nullptr},
        {"/dev/stdout", STDOUT_FILENO, O_WRONLY, nullptr},
        {"/dev/stderr", STDERR_FILENO, O_WRONLY | O_APPEND, nullptr},
        {"/dev/fd/3", 3, O_WRONLY | O_APPEND, nullptr},
        {"/proc/self/fd/3", 3, O_RDWR, nullptr},
        {"link", STDOUT_FILENO, O_WRONLY | O_APPEND, nullptr},
        {"/dev/fd/3", 3, O_RDONLY, "Bad file descriptor"},
        {"/dev/fd/57", 3, O_WRONLY, "No such file or directory"},
    };
    TempDir dir;
    const std::string script = dir.Write("quorrin.ipt", kScript);
    fs::create_symlink("/dev/stdout", dir.Path() / "link");
    const ProgramResult printed = RunCommands({script});
    ASSERT_EQ(printed.exitCode, 0) << printed.err;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.path) + " on " + std::to_string(c.fd) + " opened " +
                     std::to_string(c.openFlags));
        const std::string log = dir.Write("log", "old\n");
        struct stat before = {};
        ASSERT_EQ(::stat(log.c_str(), &before), 0);
        const std::string path = c.path[0] == '/' ? c.path : dir / c.path;
        const ProgramResult result = RunProgram(CommandsProgram(), {"-o", path, script},
                                                [&log, &c] {
                                                    const int fd = ::open(log.c_str(), c.openFlags);
                                                    ::lseek(fd, 0, SEEK_END);
                                                    ::dup2(fd, c.fd);
                                                    ::close(57);
                                                });
        struct stat after = {};
        ASSERT_EQ(::stat(log.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        if (c.error)
        {
            EXPECT_EQ(result.exitCode, 2);
            EXPECT_EQ(result.err, "quorrin-commands: " + path + ": " + c.error + "\n");
            EXPECT_EQ(ReadBytes(log), "old\n");
        }
        else
        {
            EXPECT_EQ(result.exitCode, 0) << ReadBytes(log);
            EXPECT_EQ(ReadBytes(log), "old\n" + printed.out);
        }
        EXPECT_EQ(FolderNames(dir.Path()), (Names{"link", "log", "quorrin.ipt"}));
    }
}

// Started with standard output closed, the program opens the script where
// standard output would be; a save to /dev/stdout must still say what is
// wrong, and the script stays as it was.
TEST(CliOutput, SaveToAClosedStandardOutputSaysSo)
{
    TempDir dir;
    const std::string script = dir.Write("quorrin.ipt", kScript);
    for (const char* path : {"/dev/stdout", "/dev/fd/1"})
    {
        SCOPED_TRACE(path);
        const ProgramResult result = RunProgram(CommandsProgram(), {"-o", path, script},
                                                [] { ::close(STDOUT_FILENO); });
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(result.err,
                  "quorrin-commands: " + std::string(path) + ": standard output is closed\n");
        EXPECT_EQ(ReadBytes(script), kScript);
    }
}

TEST(CliOutput, OutputWithoutFileIsAUsageError)
{
    for (const char* option : {"-o", "--output"})
    {
        const ProgramResult result = RunCommands({option});
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(result.err,
                  std::string("quorrin-commands: option '") + option +
                      "' needs a FILE\nTry 'quorrin-commands --help' for more information.\n");
    }
}

} // namespace
