// quorrin-commands as a user runs it on a small tree of scripts: several
// scripts, standard input, folders, counts, the output file, options where
// the user puts them, and every usage error naming the option as typed.
// Each case runs in the tree's folder and must leave every file there as it
// was, but for the output file it saves.
#include "OrdinaryUser.h"
#include "RunProgram.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{

// The help text must begin with this line, whichever spelling of the option asked for it; CliHelp
// checks only that beginning and a few entries, not the whole text.
constexpr char kUsageLine[] = "usage: quorrin-commands [OPTION]... [SCRIPT]...\n";
constexpr char kTryHelp[] = "Try 'quorrin-commands --help' for more information.\n";

// One command per line from the second on, as in a.ipt and b.ipt.
std::string Listed(const std::string& name, const std::vector<std::string>& commands)
{
    // The name stands here as the program shows it: the script's last path component, or
    // "(standard input)". With no commands the header and its blank line are all that is returned,
    // which is what fifo.ipt, an empty script, is expected to give.
    std::string text = "CHATSTR Script Triggers/Commands for " + name +
                       "\n\textracted with Tolvern Quorrin Command Enumerator v1.0b\n\n";
    for (const std::string& command : commands)
        text += "COMMAND>> " + command + "\n";
    return text;
}

// A command ends with its IF, so the braces that follow it in the script are no part of these
// texts. The constructor below builds the scripts from the same constants, so script and
// expectation change together. Constants in one file are initialised from top to bottom: kListA
// and kListB must stay below the commands they use.
const std::string kA1 = "CHATSTR \"a1\" == IF";
// Lower case on purpose: the keyword is found in any case and the command is printed as the script
// spells it.
const std::string kA2 = "chatstr \"a2\" == IF";
const std::string kB = "CHATSTR \"b\" == IF";
const std::string kListA = Listed("a.ipt", {kA1, kA2});
const std::string kListB = Listed("b.ipt", {kB});

std::string TreeScript(const std::string& word)
{
    return "CHATSTR \"" + word + "\" == IF { LOCALMSG }\n";
}

// Where a case's standard input comes from: nothing given, a pipe filled
// with a file's bytes, the file itself, or a terminal.
struct Input
{
    // Unscoped, so that a case can write Input::Pipe. Pipe and File differ in more than the
    // transport: with File the program holds the very file, so it can tell that its output is the
    // same one; a pipe carries only the bytes.
    enum Kind
    {
        None,
        Pipe,
        File,
        Terminal,
    };
    // Constructors rather than an aggregate: GCC's optimiser warns of an
    // uninitialised string in an empty brace list of one.
    Input() = default;
    // Lets a case write {Input::Pipe, "a.ipt"} in place, while {} takes the default constructor
    // and means None.
    Input(Kind inputKind, std::string inputFile) : kind(inputKind), file(std::move(inputFile)) {}

    Kind kind = None;
    // Relative to the tree's folder; used for Pipe and File only.
    std::string file;
};

// The cases fill this by position, so a new field belongs at the end and needs a default, as the
// last two have; otherwise every entry in the table has to change.
struct Case
{
    // Also becomes the end of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores, as GoogleTest requires.
    const char* name;
    std::vector<std::string> args;
    Input input;
    // In this table 0 or 2. It is 2 as soon as anything was reported, even when the other scripts
    // were listed or the output file was saved.
    int exitCode;
    std::string out;
    std::string err;
    // Relative to the tree's folder. Left empty, it means that the run must change nothing at all,
    // and savedText is then ignored.
    std::string savedFile = {}; // the output file the run is to save, if any
    std::string savedText = {};
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case;
// without it a failure would show the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

// What a folder holds, links as links, so that any change shows.
std::map<std::string, std::string> Snapshot(const fs::path& root)
{
    std::map<std::string, std::string> files;
    // The iterator does not go down into links to folders by default; tree/loop, which leads to
    // its own folder, would otherwise never let it finish.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root))
    {
        const std::string name = fs::relative(entry.path(), root).string();
        if (entry.is_symlink())
            files[name] = "link to " + fs::read_symlink(entry.path()).string();
        else if (entry.is_regular_file())
            files[name] = ReadBytes(entry.path().string());
        else
            files[name] = entry.is_directory() ? "folder" : "other";
    }
    return files;
}

// GoogleTest builds a new fixture object for each test, so every case starts from its own tree and
// one that saves over list.txt cannot disturb the next.
class ScriptTree : public testing::Test
{
protected:
    ScriptTree()
    {
        m_dir.Write("a.ipt", "; a\r\n" + kA1 + " { \"x\" SAY }\r\n  " + kA2 + " { LOCALMSG }\r\n");
        m_dir.Write("b.ipt", "\n" + kB + " { \"b\" LOCALMSG }\n");
        m_dir.Write("empty.ipt", "");
        // Many reads' worth, its command at the very end.
        std::string filler;
        for (int line = 0; line < 20000; ++line)
            filler += "; nothing to see here\n";
        m_dir.Write("long.ipt", filler + TreeScript("long"));
        // A name that reads as an option: after "--" it is a script, without it the group -n
        // followed by an unknown '-.'.
        m_dir.Write("-n.ipt", TreeScript("dash"));
        // Old content, so that a case shows whether the file was replaced by the new list or left
        // alone.
        m_dir.Write("list.txt", "earlier\n");
        fs::create_symlink("a.ipt", m_dir.Path() / "a-link.ipt");
        // A second name for the same file with no link to follow, so comparing resolved paths
        // would not show that it is a.ipt.
        fs::create_hard_link(m_dir.Path() / "a.ipt", m_dir.Path() / "a-hard.ipt");
        // EXPECT rather than ASSERT, since the fatal assertions contain a return that a
        // constructor does not accept. The FIFO has no writer, so a program that opens it without
        // blocking meets its end at once.
        EXPECT_EQ(::mkfifo((m_dir / "fifo.ipt").c_str(), 0644), 0);
        // Byte order differs here from the folder's order and from a
        // locale's; links to folders lead out of the tree and back into it.
        for (const char* folder : {"tree", "tree/a", "tree/folder.ipt", "elsewhere"})
            fs::create_directory(m_dir.Path() / folder);
        // In byte order 'B' (66) comes before 'a' (97), and a.ipt before a/inner.ipt because '.'
        // (46) is below '/' (47). The stem is the word in the command, so a listed line tells
        // which script it came from; a.ipt.txt must not show up at all with -r.
        for (const char* name : {"tree/B.ipt", "tree/a.ipt", "tree/a/inner.ipt",
                                 "tree/folder.ipt/deep.ipt", "tree/a.ipt.txt", "elsewhere/e.ipt"})
            m_dir.Write(name, TreeScript(fs::path(name).stem().string()));
        // A link's relative target is resolved from the folder the link is in, so this one leads
        // to b.ipt at the top of the tree.
        fs::create_symlink("../b.ipt", m_dir.Path() / "tree/linked.ipt");
        fs::create_directory_symlink(".", m_dir.Path() / "tree/loop");
        fs::create_directory_symlink("../elsewhere", m_dir.Path() / "tree/outside");
    }

    // All preparation happens in the child, so the test process keeps its own folder, descriptors
    // and user. alsoInChild runs last, after the folder and standard input are set, so it can
    // still close standard output or give up rights.
    ProgramResult Run(const std::vector<std::string>& args, const Input& input = {},
                      const std::function<void()>& alsoInChild = {}) const
    {
        const std::string dir = m_dir.Path().string();
        // Read here in the parent, hence by its full path; the File input below is opened by its
        // bare name, which works only after the chdir.
        const std::string bytes = input.kind == Input::Pipe ? ReadBytes(m_dir / input.file) : "";
        return RunProgram(CommandsProgram(), args, [&] {
            // 126 is neither of the statuses the tests expect, so a failed preparation cannot pass
            // for a result. _exit leaves without flushing the buffers or running the exit handlers
            // copied from the test process.
            if (::chdir(dir.c_str()) != 0)
                ::_exit(126);
            if (input.kind == Input::File)
                ::dup2(::open(input.file.c_str(), O_RDONLY), STDIN_FILENO);
            if (input.kind == Input::Pipe)
                FillStandardInput(bytes);
            if (input.kind == Input::Terminal)
                UseTerminalAsStandardInput();
            if (alsoInChild)
                alsoInChild();
        });
    }

    TempDir m_dir;

private:
    // A helper process writes the bytes, so that a program that never reads
    // them cannot block anyone.
    static void FillStandardInput(const std::string& bytes)
    {
        int pipeEnds[2];
        if (::pipe(pipeEnds) != 0)
            ::_exit(126);
        // Each side closes the end it does not use. A write end left open in the program's process
        // would keep it from ever seeing the end of its input; a read end left open in the helper
        // would make its write wait for ever once the program had gone, instead of failing.
        if (::fork() == 0)
        {
            ::close(pipeEnds[0]);
            // A blocking write returns only when all the bytes are in the pipe, so for long.ipt
            // the helper waits here while the program reads.
            const bool written = ::write(pipeEnds[1], bytes.data(), bytes.size()) ==
                                 static_cast<ssize_t>(bytes.size());
            ::_exit(written ? 0 : 1);
        }
        ::close(pipeEnds[1]);
        ::dup2(pipeEnds[0], STDIN_FILENO);
        ::close(pipeEnds[0]);
    }
};

// WithParamInterface adds only the parameter; TestWithParam would bring in testing::Test a second
// time, beside the one ScriptTree has.
class Listing : public ScriptTree, public testing::WithParamInterface<Case>
{
};

TEST_P(Listing, PrintsSavesAndReportsAsExpected)
{
    const Case& c = GetParam();
    // Taken before the run and changed only for the file to be saved, so the last comparison also
    // catches a temporary file left behind or an output file touched by a refused run.
    std::map<std::string, std::string> expected = Snapshot(m_dir.Path());
    if (!c.savedFile.empty())
        expected[c.savedFile] = c.savedText;

    const ProgramResult r = Run(c.args, c.input);
    EXPECT_EQ(r.exitCode, c.exitCode);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(Snapshot(m_dir.Path()), expected);
}

// Follows the output's name as the user typed it, not the script's: with -o a-link.ipt the message
// names a-link.ipt.
const std::string kIsInput = ": is the input script\n";
const std::string kNotFound = ": No such file or directory\n";

// A refused output (one that is a script named or the file on standard input) leaves both standard
// output and the tree as they were. An output met while walking a folder is only left out: the
// other three scripts of tree are counted and saved into it, and the status is still 2. With no
// readable script the old list.txt stays; with one readable script it is replaced.
INSTANTIATE_TEST_SUITE_P(
    Cli, Listing,
    testing::Values(
        // Several scripts, each in the order given, each as the window saves it.
        Case{"ScriptsInArgumentOrder", {"b.ipt", "a.ipt"}, {}, 0, kListB + kListA, ""},
        Case{"SameScriptTwice", {"a.ipt", "a.ipt"}, {}, 0, kListA + kListA, ""},
        Case{"LineNumbersForEveryScript",
             {"-n", "a.ipt", "b.ipt"},
             {},
             0,
             "a.ipt:2: " + kA1 + "\na.ipt:3: " + kA2 + "\nb.ipt:2: " + kB + "\n",
             ""},
        Case{"OptionAfterTheScripts",
             {"a.ipt", "b.ipt", "--line-numbers"},
             {},
             0,
             "a.ipt:2: " + kA1 + "\na.ipt:3: " + kA2 + "\nb.ipt:2: " + kB + "\n",
             ""},
        Case{"DoubleDashEndsTheOptions",
             {"--", "-n.ipt", "-n"},
             {},
             2,
             Listed("-n.ipt", {"CHATSTR \"dash\" == IF"}),
             "quorrin-commands: -n" + kNotFound},
        Case{"UnreadableScriptsAreReportedAndTheOthersListed",
             {"a.ipt", "missing.ipt", "tree", "fifo.ipt", "b.ipt"},
             {},
             2,
             kListA + Listed("fifo.ipt", {}) + kListB,
             "quorrin-commands: missing.ipt" + kNotFound +
                 "quorrin-commands: tree: Is a directory\n"},
        // Counts.
        Case{"CountPerScript",
             {"-c", "a.ipt", "empty.ipt", "b.ipt"},
             {},
             0,
             "a.ipt:2\nempty.ipt:0\nb.ipt:1\n",
             ""},
        Case{"CountBeforeLineNumbers", {"-n", "--count", "a.ipt"}, {}, 0, "a.ipt:2\n", ""},
        // Without the script's name, -h as in grep; the last of -h and -H
        // holds.
        Case{"NoFileName",
             {"-h", "-n", "a.ipt", "b.ipt"},
             {},
             0,
             "2: " + kA1 + "\n3: " + kA2 + "\n2: " + kB + "\n",
             ""},
        Case{"NoFileNameInAGroupAndLong",
             {"-hc", "a.ipt", "--no-filename", "b.ipt"},
             {},
             0,
             "2\n1\n",
             ""},
        Case{"WithFileNameAfterNoFileName", {"-h", "-H", "-c", "a.ipt"}, {}, 0, "a.ipt:2\n", ""},
        // Standard input.
        Case{"StandardInputFromAPipe",
             {"-n", "-"},
             {Input::Pipe, "a.ipt"},
             0,
             "(standard input):2: " + kA1 + "\n(standard input):3: " + kA2 + "\n",
             ""},
        Case{"StandardInputLongerThanAPipeHolds",
             {"-n", "-"},
             {Input::Pipe, "long.ipt"},
             0,
             "(standard input):20001: CHATSTR \"long\" == IF\n",
             ""},
        Case{"StandardInputFromAFile",
             {"-"},
             {Input::File, "b.ipt"},
             0,
             Listed("(standard input)", {kB}),
             ""},
        Case{"StandardInputAmongScripts",
             {"-c", "b.ipt", "-", "a.ipt"},
             {Input::Pipe, "a.ipt"},
             0,
             "b.ipt:1\n(standard input):2\na.ipt:2\n",
             ""},
        Case{"PipeNamedIsReadAsStandardInputIs",
             {"/dev/stdin"},
             {Input::Pipe, "a.ipt"},
             0,
             Listed("stdin", {kA1, kA2}),
             ""},
        Case{"NoScriptNamedReadsStandardInput",
             {"-c"},
             {Input::Pipe, "long.ipt"},
             0,
             "(standard input):1\n",
             ""},
        Case{"DeviceNamedIsRefused",
             {"-c", "/dev/null", "b.ipt"},
             {},
             2,
             "b.ipt:1\n",
             "quorrin-commands: /dev/null: not a regular file\n"},
        // Folders.
        Case{"RecursiveListsEveryScriptBelowInByteOrder",
             {"-n", "-r", "tree"},
             {},
             0,
             "tree/B.ipt:1: CHATSTR \"B\" == IF\n"
             "tree/a.ipt:1: CHATSTR \"a\" == IF\n"
             "tree/a/inner.ipt:1: CHATSTR \"inner\" == IF\n"
             "tree/folder.ipt/deep.ipt:1: CHATSTR \"deep\" == IF\n",
             ""},
        Case{"RecursiveTakesScriptsAndInputToo",
             {"--recursive", "-c", "b.ipt", "tree/a/", "-"},
             {Input::Pipe, "b.ipt"},
             0,
             "b.ipt:1\ntree/a/inner.ipt:1\n(standard input):1\n",
             ""},
        Case{"RecursiveNamesEachScriptInItsHeader",
             {"-r", "tree/a"},
             {},
             0,
             Listed("inner.ipt", {"CHATSTR \"inner\" == IF"}),
             ""},
        // One output file for all; - is standard output, as it is standard input.
        Case{"OutputDashIsStandardOutput",
             {"-c", "-o", "-", "a.ipt", "b.ipt"},
             {},
             0,
             "a.ipt:2\nb.ipt:1\n",
             ""},
        // One output file for all.
        Case{"OutputHoldsEveryScriptsList",
             {"a.ipt", "-o", "list.txt", "-", "b.ipt"},
             {Input::Pipe, "b.ipt"},
             0,
             "",
             "",
             "list.txt",
             kListA + Listed("(standard input)", {kB}) + kListB},
        Case{"OutputHoldsTheScriptsThatCouldBeRead",
             {"-c", "-o", "list.txt", "missing.ipt", "a.ipt"},
             {},
             2,
             "",
             "quorrin-commands: missing.ipt" + kNotFound,
             "list.txt",
             "a.ipt:2\n"},
        Case{"OutputStaysWhenNoScriptCanBeRead",
             {"-o", "list.txt", "missing.ipt", "tree"},
             {},
             2,
             "",
             "quorrin-commands: missing.ipt" + kNotFound +
                 "quorrin-commands: tree: Is a directory\n"},
        // An output file that is one of the scripts: nothing written.
        Case{"OutputIsTheScript",
             {"-o", "a.ipt", "a.ipt"},
             {},
             2,
             "",
             "quorrin-commands: a.ipt" + kIsInput},
        Case{"OutputIsALinkToTheScript",
             {"-n", "-o", "a-link.ipt", "a.ipt"},
             {},
             2,
             "",
             "quorrin-commands: a-link.ipt" + kIsInput},
        Case{"OutputIsTheScriptALinkNames",
             {"-o", "a.ipt", "a-link.ipt"},
             {},
             2,
             "",
             "quorrin-commands: a.ipt" + kIsInput},
        Case{"OutputIsAHardLinkOfTheScript",
             {"-o", "a-hard.ipt", "a.ipt"},
             {},
             2,
             "",
             "quorrin-commands: a-hard.ipt" + kIsInput},
        Case{"OutputIsALaterScriptOtherwiseSpelt",
             {"-o", "./tree/../a.ipt", "b.ipt", "a.ipt"},
             {},
             2,
             "",
             "quorrin-commands: ./tree/../a.ipt" + kIsInput},
        // Met below a folder, it is passed over (an earlier list, say).
        Case{"OutputFoundBelowAFolderIsPassedOver",
             {"-c", "-r", "tree", "-o", "tree/a/inner.ipt"},
             {},
             2,
             "",
             "quorrin-commands: input file 'tree/a/inner.ipt' is also the output\n",
             "tree/a/inner.ipt",
             "tree/B.ipt:1\ntree/a.ipt:1\ntree/folder.ipt/deep.ipt:1\n"},
        Case{"OutputIsTheFileOnStandardInput",
             {"-o", "a.ipt", "-"},
             {Input::File, "a.ipt"},
             2,
             "",
             "quorrin-commands: a.ipt" + kIsInput}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// A folder below that cannot be read is reported in its place; the rest of
// the tree is still listed.
TEST_F(ScriptTree, RecursiveReportsAFolderItCannotRead)
{
    // Root reads every folder: run as nobody then.
    const bool root = ::geteuid() == 0;
    // The program may run as another user below, who must be able to enter the tree's folder.
    ASSERT_EQ(::chmod(m_dir.Path().c_str(), 0755), 0);
    if (root && !OrdinaryUserReaches({CommandsProgram()}, {m_dir.Path().string()}))
        GTEST_SKIP() << "user " << kOrdinaryUser << " cannot run " << CommandsProgram()
                     << " here (a folder on its way is private)";
    // Mode 0 stops an ordinary user from listing the folder. It is given back right after the run,
    // before any assertion can leave the test, so that the folder can be emptied again.
    ASSERT_EQ(::chmod((m_dir / "tree/a").c_str(), 0), 0);
    const ProgramResult r = Run({"-c", "-r", "tree"}, {}, [root] {
        if (root && !BecomeOrdinaryUser())
            ::_exit(125);
    });
    ::chmod((m_dir / "tree/a").c_str(), 0755);
    // 125 comes from the hook in the child, apart from Run's own 126, and is checked first because
    // nothing after it means anything if the program did not start.
    ASSERT_NE(r.exitCode, 125) << "cannot run as an unprivileged user";
    EXPECT_EQ(r.exitCode, 2);
    // Only tree/a/inner.ipt is missing of the four scripts; those that follow the closed folder in
    // the order are still counted.
    EXPECT_EQ(r.out, "tree/B.ipt:1\ntree/a.ipt:1\ntree/folder.ipt/deep.ipt:1\n");
    EXPECT_EQ(r.err, "quorrin-commands: tree/a: Permission denied\n");
}

struct OptionCase
{
    std::vector<std::string> args;
    // Without the program's name before it and the hint after it; the test adds both.
    std::string message;
};

// These cases have no names and are numbered by GoogleTest, so the arguments are what identifies
// one in a failure.
void PrintTo(const OptionCase& c, std::ostream* os)
{
    *os << testing::PrintToString(c.args);
}

class OptionMessages : public ScriptTree, public testing::WithParamInterface<OptionCase>
{
};

TEST_P(OptionMessages, NameTheOptionAsTypedAndExitTwo)
{
    // At a terminal, where no script named is a usage error too.
    const ProgramResult r = Run(GetParam().args, {Input::Terminal, ""});
    EXPECT_EQ(r.exitCode, 2);
    // Empty even where a good script comes before the faulty option, as in "a.ipt -nx": nothing of
    // a.ipt may be listed first.
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "quorrin-commands: " + GetParam().message + "\n" + kTryHelp);
}

// Long options may be shortened, and the message keeps the short form: --rec=no is reported as
// '--rec'. --co fits both --column and --count and is refused. In a group the letters are taken in
// turn, so -no is -n and then an -o with nothing left for its FILE, while -nx fails at x and names
// the whole group too.
INSTANTIATE_TEST_SUITE_P(
    Cli, OptionMessages,
    testing::Values(
        OptionCase{{"--version=1"}, "option '--version' takes no argument"},
        OptionCase{{"--help=foo"}, "option '--help' takes no argument"},
        OptionCase{{"--line-numbers=yes", "a.ipt"}, "option '--line-numbers' takes no argument"},
        OptionCase{{"a.ipt", "--count=1"}, "option '--count' takes no argument"},
        OptionCase{{"a.ipt", "--rec=no"}, "option '--rec' takes no argument"},
        OptionCase{{"-x", "a.ipt"}, "unknown option '-x'"},
        OptionCase{{"a.ipt", "-nx"}, "unknown option '-x' in '-nx'"},
        OptionCase{{"--count", "-cq"}, "unknown option '-q' in '-cq'"},
        OptionCase{{"-n.ipt"}, "unknown option '-.' in '-n.ipt'"},
        OptionCase{{"a.ipt", "--bogus"}, "unknown option '--bogus'"},
        OptionCase{{"--co", "a.ipt"}, "option '--co' is ambiguous: '--column', '--count'"},
        OptionCase{{"--bogus=1", "a.ipt"}, "unknown option '--bogus'"},
        OptionCase{{"a.ipt", "-o"}, "option '-o' needs a FILE"},
        OptionCase{{"a.ipt", "-no"}, "option '-o' needs a FILE"},
        OptionCase{{"a.ipt", "--out"}, "option '--out' needs a FILE"},
        OptionCase{{"-n", "--"}, "no script given"}));

TEST(CliHelp, ShowsEveryOption)
{
    // --he is a beginning that fits only --help.
    for (const char* help : {"--help", "--he"})
    {
        // The script named does not exist, so status 0 also shows that help is given without
        // trying to read it.
        const ProgramResult r = RunProgram(CommandsProgram(), {help, "missing.ipt"});
        EXPECT_EQ(r.exitCode, 0);
        // Searching backwards from position 0 can match only at the very start, so this asks
        // whether the text begins with the usage line.
        EXPECT_EQ(r.out.rfind(kUsageLine, 0), 0u) << r.out;
        // The spaces matter: "--  " finds the entry for the bare double dash, which no long option
        // would match, and "   --help" an entry with no short letter before it.
        for (const char* option :
             {"-n, --line-numbers", "-c, --count", "-r, --recursive", "-o, --output FILE",
              "-h, --no-filename", "   --help", "--version", "--  ", "any case"})
            EXPECT_NE(r.out.find(option), std::string::npos) << help << ": " << option;
    }
}

// Help, version and a list alike: an output that is full or closed is a
// failure, reported as such.
TEST_F(ScriptTree, AFullOrClosedOutputIsAWriteError)
{
    struct Output
    {
        // Chooses between closing standard output and pointing it at /dev/full, a device that can
        // be opened but fails every write for lack of space.
        bool closed;
        std::string reason;
    };
    // Three kinds of output with two faults each make six runs.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--help"}, {"--version"}, {"a.ipt"}})
        for (const Output& output :
             {Output{false, "No space left on device"}, Output{true, "Bad file descriptor"}})
        {
            SCOPED_TRACE(args.front() + (output.closed ? " closed" : " full"));
            const ProgramResult r = Run(args, {}, [&output] {
                // With descriptor 1 closed, the next file the program opens may be given that
                // number; a write to a file opened only for reading fails with the same "Bad file
                // descriptor".
                if (output.closed)
                    ::close(STDOUT_FILENO);
                else
                    ::dup2(::open("/dev/full", O_WRONLY), STDOUT_FILENO);
            });
            EXPECT_EQ(r.exitCode, 2);
            // The whole of standard error: a write error is no usage error, so the hint about
            // --help must not follow.
            EXPECT_EQ(r.err, "quorrin-commands: write error: " + output.reason + "\n");
        }
}

} // namespace
