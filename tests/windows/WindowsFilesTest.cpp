// Files on Windows: Unicode names through quorrin-commands' UTF-16 command
// line, paths longer than MAX_PATH, what is read (only disk files, shared with an editor that holds
// the script open), CR LF line ends, and saves that fail without touching the earlier file or
// leaving one behind.
#include "Paths.h"
#include "RunProgram.h"
#include "SafeFileWriter.h"
#include "ScriptLoader.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace
{

constexpr char kScript[] = "ON OUTCHAT {\r\n  CHATSTR \"hi\" == IF\r\n}\n; LOCALMSG\n";

std::wstring Wide(const std::string& utf8)
{
    return fs::u8path(utf8).wstring();
}

// Sorted, because a directory iterator gives its entries in no set order and the tests compare
// whole lists.
std::vector<std::string> NamesIn(const TempDir& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.Path()))
        names.push_back(entry.path().filename().u8string());
    std::sort(names.begin(), names.end());
    return names;
}

// Holds a file open as another program would, until it goes.
class HeldOpen
{
public:
    // The share flags say what later opens by others may do while this handle lives. The file must
    // exist already. The check is an EXPECT because a constructor cannot use ASSERT, which returns
    // a value-less result from its function.
    HeldOpen(const std::string& path, DWORD access, DWORD share)
        : m_handle(
              ::CreateFileW(Wide(path).c_str(), access, share, nullptr, OPEN_EXISTING, 0, nullptr))
    {
        EXPECT_NE(m_handle, INVALID_HANDLE_VALUE) << path;
    }
    ~HeldOpen() { ::CloseHandle(m_handle); }
    // The handle has one owner, so it is closed once.
    HeldOpen(const HeldOpen&) = delete;
    HeldOpen& operator=(const HeldOpen&) = delete;

private:
    HANDLE m_handle;
};

// The whole list expected for kScript under the given display name, with CR LF line ends as the
// program writes them.
std::string ListOf(const std::string& name)
{
    return AsWritten("CHATSTR Script Triggers/Commands for " + name +
                     "\n\textracted with Tolvern Quorrin Command Enumerator v1.0b\n\n"
                     "COMMAND>> CHATSTR \"hi\" == IF\n");
}

TEST(WindowsPaths, BackslashSlashAndDriveEndTheFolder)
{
    struct Case
    {
        const char* path;
        const char* folder;
        const char* name;
    };
    // The folder keeps its closing separator or drive colon, so folder and name joined give the
    // path again. In a/b\q.ipt the last separator counts, whichever kind it is.
    for (const Case& c : {Case{"C:\\scripts\\q.ipt", "C:\\scripts\\", "q.ipt"},
                          Case{"C:/scripts/q.ipt", "C:/scripts/", "q.ipt"},
                          Case{"a/b\\q.ipt", "a/b\\", "q.ipt"}, Case{"C:q.ipt", "C:", "q.ipt"},
                          Case{"\\\\server\\share\\q.ipt", "\\\\server\\share\\", "q.ipt"},
                          Case{"q.ipt", "", "q.ipt"}})
    {
        EXPECT_EQ(quorrin::FolderOf(c.path), c.folder) << c.path;
        EXPECT_EQ(quorrin::BaseName(c.path), c.name) << c.path;
    }
}

// Past MAX_PATH, as given: the programs take such paths in their long form
// (\\?\), which Windows opens whatever its long-path setting; the test makes
// them in that form too. (Wine opens long paths in either form.)
TEST(WindowsPaths, PathsPastMaxPathReadAndSave)
{
    TempDir dir;
    std::string folder = dir.Path().u8string();
    // Each turn adds 61 characters, a backslash and 60 letters, so each name stays within the
    // limit for a single one while the path outgrows MAX_PATH, which is 260. From a start of 50
    // characters, five turns reach 355. CreateDirectoryW makes one level at a time, hence the
    // loop.
    while (folder.size() < 300)
    {
        folder += "\\" + std::string(60, 'f');
        ASSERT_TRUE(::CreateDirectoryW(Wide("\\\\?\\" + folder).c_str(), nullptr)) << folder;
    }
    const std::string script = folder + "\\long.ipt";
    // CREATE_NEW fails if the file is there already. The write below leaves out the array's
    // closing null, which is no part of the script.
    const HANDLE file = ::CreateFileW(Wide("\\\\?\\" + script).c_str(), GENERIC_WRITE, 0, nullptr,
                                      CREATE_NEW, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    ::WriteFile(file, kScript, sizeof kScript - 1, &written, nullptr);
    ::CloseHandle(file);

    // The program gets the path without the prefix; lengthening it is its own task, and the output
    // must show the path as it was typed.
    const ProgramResult numbered = RunProgram(CommandsProgram(), {"-n", script});
    EXPECT_EQ(numbered.out, AsWritten(script + ":2: CHATSTR \"hi\" == IF\n")) << numbered.err;
    const std::string output = folder + "\\list.txt";
    // The first turn makes the list, the second finds it there and has to replace it; both must
    // end with the same bytes.
    for (int time = 0; time < 2; ++time)
    {
        SCOPED_TRACE(time == 0 ? "a new list" : "in place of the earlier one");
        const ProgramResult saved = RunProgram(CommandsProgram(), {"-o", output, script});
        EXPECT_EQ(saved.exitCode, 0) << saved.err;
        EXPECT_EQ(ReadBytes("\\\\?\\" + output), ListOf("long.ipt"));
    }
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileW(Wide("\\\\?\\" + folder + "\\*").c_str(), &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    // FindFirstFileW has already filled in the first entry, so it is stored before the next is
    // asked for. The search also returns the two dot entries, which the expected list therefore
    // names.
    do
        names.push_back(found.cFileName);
    while (::FindNextFileW(search, &found));
    ::FindClose(search);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::wstring>{L".", L"..", L"list.txt", L"long.ipt"}))
        << "nothing else is left";
}

// Names that the ANSI code page cannot hold, in folders that have them too.
class UnicodeNames : public testing::TestWithParam<const char*>
{
protected:
    // The framework builds a new fixture for each parameter, so each name starts in an empty
    // folder.
    TempDir m_dir;
};

TEST_P(UnicodeNames, ListPrintAndSaveThroughTheCommandLine)
{
    const std::string name = GetParam();
    // Write opens a file but makes no folders, so this has to come first.
    fs::create_directory(fs::u8path(m_dir / name));
    const std::string script = m_dir.Write(name + "\\" + name + ".ipt", kScript);

    const ProgramResult listed = RunProgram(CommandsProgram(), {script});
    EXPECT_EQ(listed.exitCode, 0) << listed.err;
    EXPECT_EQ(listed.out, ListOf(name + ".ipt")) << "the header names the file in UTF-8";

    const ProgramResult numbered = RunProgram(CommandsProgram(), {"-n", script});
    EXPECT_EQ(numbered.out, AsWritten(script + ":2: CHATSTR \"hi\" == IF\n"));

    const std::string output = m_dir / (name + "-list.txt");
    const ProgramResult saved = RunProgram(CommandsProgram(), {"-o", output, script});
    EXPECT_EQ(saved.exitCode, 0) << saved.err;
    EXPECT_EQ(ReadBytes(output), ListOf(name + ".ipt"));

    // The saved list lies in the same tree by now, yet the expected output has one line, for the
    // script alone with its count of 1.
    const ProgramResult tree = RunProgram(CommandsProgram(), {"-r", "-c", m_dir.Path().u8string()});
    EXPECT_EQ(tree.out, AsWritten(script + ":1\n"));
}

// The first name is split into two literals because a hex escape takes in every hex digit that
// follows, and the "e" would be read as part of it. The last name has a four-byte UTF-8 sequence,
// which becomes a surrogate pair in UTF-16, and a space, which tests the quoting of arguments.
INSTANTIATE_TEST_SUITE_P(Names, UnicodeNames,
                         testing::Values("donn\xc3\xa9"
                                         "es",
                                         "\xe6\x97\xa5\xe6\x9c\xac",
                                         "\xce\xb1\xce\xb2 \xf0\x9f\x98\x80"));

TEST(WindowsReading, OnlyDiskFilesAreRead)
{
    TempDir dir;
    struct Case
    {
        std::string path;
        std::string reason;
    };
    for (const Case& c :
         {Case{dir.Path().u8string(), "Is a directory"}, Case{"NUL", "not a regular file"},
          Case{dir / "missing.ipt", "No such file or directory"}})
    {
        const ProgramResult r = RunProgram(CommandsProgram(), {c.path});
        EXPECT_EQ(r.exitCode, 2) << c.path;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, AsWritten("quorrin-commands: " + c.path + ": " + c.reason + "\n"));
    }
}

// A named pipe is read as standard input is, to its end: when its server
// has written the script and gone.
TEST(WindowsReading, ANamedPipeIsReadToItsEnd)
{
    const std::string pipe = "\\\\.\\pipe\\quorrin-test-" + std::to_string(::GetCurrentProcessId());
    const HANDLE server = ::CreateNamedPipeW(Wide(pipe).c_str(), PIPE_ACCESS_OUTBOUND,
                                             PIPE_TYPE_BYTE, 1, 4096, 4096, 0, nullptr);
    ASSERT_NE(server, INVALID_HANDLE_VALUE);
    std::thread serve([server] {
        DWORD written = 0;
        if (::ConnectNamedPipe(server, nullptr) || ::GetLastError() == ERROR_PIPE_CONNECTED)
            ::WriteFile(server, kScript, sizeof kScript - 1, &written, nullptr);
        ::FlushFileBuffers(server);
        ::CloseHandle(server);
    });
    const ProgramResult r = RunProgram(CommandsProgram(), {"-c", pipe});
    // Should the program not have connected, the server is let go.
    const HANDLE client = ::CreateFileW(Wide(pipe).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                        0, nullptr);
    if (client != INVALID_HANDLE_VALUE)
        ::CloseHandle(client);
    serve.join();
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, AsWritten(pipe + ":1\n"));
    // With no server there is no pipe to open, and nothing to wait for.
    const ProgramResult gone = RunProgram(CommandsProgram(), {"-c", pipe});
    EXPECT_EQ(gone.exitCode, 2);
    EXPECT_EQ(gone.err, AsWritten("quorrin-commands: " + pipe + ": No such file or directory\n"));
}

TEST(WindowsReading, AScriptThatAnEditorHoldsOpenStillReads)
{
    TempDir dir;
    const std::string script = dir.Write("open.ipt", kScript);
    // Editors differ in what they let others do; this one lets others read
    // and write, but not delete or rename.
    HeldOpen editor(script, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);

    // Read twice while the editor's handle is open: by the loader within this process, then by the
    // program as a separate one.
    quorrin::ScriptLoader loader;
    ASSERT_EQ(loader.Open(script.c_str()).status, quorrin::ReadStatus::Ok);
    EXPECT_EQ(loader.Load().status, quorrin::ReadStatus::Ok);
    EXPECT_EQ(loader.Bytes(), kScript);

    const ProgramResult r = RunProgram(CommandsProgram(), {script});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, ListOf("open.ipt"));
}

TEST(WindowsReading, StandardInputFromAFileAndFromAPipe)
{
    TempDir dir;
    // Input from a file has no name to show, so the header says "(standard input)" instead of
    // in.ipt.
    const ProgramResult r = RunProgramWithInput(CommandsProgram(), {"-"},
                                                dir.Write("in.ipt", kScript));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, ListOf("(standard input)"));

    // A pipe ends when its writer goes, which the system reports as an error.
    HANDLE reader = nullptr;
    HANDLE writer = nullptr;
    ASSERT_TRUE(::CreatePipe(&reader, &writer, nullptr, 0));
    DWORD written = 0;
    // Nobody reads yet, so the script has to fit in the pipe's buffer or this call would wait for
    // good; it is well under a hundred bytes.
    ASSERT_TRUE(::WriteFile(writer, kScript, sizeof kScript - 1, &written, nullptr));
    ::CloseHandle(writer);
    // Standard input belongs to the whole test process, so the pipe takes its place just for the
    // opening.
    const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
    ASSERT_TRUE(::SetStdHandle(STD_INPUT_HANDLE, reader));
    quorrin::ScriptLoader loader;
    // The result is kept and asserted after the old input is back and the reader closed, so a
    // failure cannot leave the process changed. Load runs after that, so the loader must not
    // depend on the handle closed here.
    const quorrin::ReadStatus opened = loader.OpenStandardInput().status;
    ::SetStdHandle(STD_INPUT_HANDLE, input);
    ::CloseHandle(reader);
    ASSERT_EQ(opened, quorrin::ReadStatus::Ok);
    EXPECT_EQ(loader.Load().status, quorrin::ReadStatus::Ok);
    EXPECT_EQ(loader.Bytes(), kScript);
}

TEST(WindowsSaving, LinesEndInCrLfAndNothingElseIsLeft)
{
    TempDir dir;
    const std::string path = dir.Write("list.txt", "an earlier and much longer text\r\n");
    // A lone CR stays as it is; a long piece is written in parts.
    const std::string longLine(200000, 'x');
    // The first piece ends in a CR and the next begins with "c", so the pieces must join as "b\rc"
    // with nothing put between. Each LF gains a CR, also the second of two in a row.
    ASSERT_EQ(quorrin::SaveFile(path.c_str(), {"a\nb\r", "c\n\n", longLine + "\n"}).status,
              quorrin::SaveStatus::Ok);
    EXPECT_EQ(ReadBytes(path), "a\r\nb\rc\r\n\r\n" + longLine + "\r\n");
    EXPECT_EQ(NamesIn(dir), std::vector<std::string>{"list.txt"});
}

TEST(WindowsSaving, DeviceIsWrittenInPlace)
{
    // A device cannot be replaced by a new file under its name, so success here means that the
    // save wrote to it directly.
    EXPECT_EQ(quorrin::SaveFile("NUL", {"x\n"}).status, quorrin::SaveStatus::Ok);
}

TEST(WindowsSaving, FailureKeepsTheEarlierFileAndLeavesNothing)
{
    struct Case
    {
        const char* name;
        std::string target; // within the folder; empty for the earlier file
        bool held;          // open in a program that lets nobody replace it
        bool readOnly;
        quorrin::SaveStatus status;
        int error;
    };
    // The held file is expected to fail as a write error, the other three as open errors. A "." as
    // target names the temporary folder itself.
    const Case cases[] = {
        {"held open", "", true, false, quorrin::SaveStatus::WriteError, EACCES},
        {"read-only", "", false, true, quorrin::SaveStatus::OpenError, EACCES},
        {"a folder", ".", false, false, quorrin::SaveStatus::OpenError, EISDIR},
        {"in a missing folder", "gone/list.txt", false, false, quorrin::SaveStatus::OpenError,
         ENOENT},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string earlier = "earlier\r\n";
        const std::string kept = dir.Write("list.txt", earlier);
        const std::string target = c.target.empty() ? kept : dir / c.target;
        // Optional, because just one case holds the file; emplace builds the holder in place, as
        // it can be neither copied nor made empty.
        std::optional<HeldOpen> holder;
        if (c.held)
            holder.emplace(kept, GENERIC_READ, FILE_SHARE_READ);
        if (c.readOnly)
        {
            ASSERT_TRUE(::SetFileAttributesW(Wide(kept).c_str(), FILE_ATTRIBUTE_READONLY));
        }
        // The error code is kept in the result, so the calls that undo the case's set-up cannot
        // disturb it.
        const quorrin::SaveResult result = quorrin::SaveFile(target.c_str(), {"new\n"});
        // Done for each case alike: resetting an empty holder does nothing. The read-only mark is
        // cleared next, as it can keep the folder from being deleted.
        holder.reset();
        ::SetFileAttributesW(Wide(kept).c_str(), FILE_ATTRIBUTE_NORMAL);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.error, c.error);
        EXPECT_EQ(ReadBytes(kept), earlier);
        // The same single name is expected in each case, so a new file left over from the failed
        // save would show up here.
        EXPECT_EQ(NamesIn(dir), std::vector<std::string>{"list.txt"});
    }
}

// Replacing it would leave its other names with the earlier text.
TEST(WindowsSaving, AFileWithOtherNamesIsRewrittenInPlace)
{
    TempDir dir;
    const std::string target = dir.Write("list.txt", "a much longer earlier text\r\n");
    const std::string other = dir / "other name.txt";
    // A hard link gives the same file a second name; it is not a copy, so bytes written through
    // one name are read through the other.
    ASSERT_TRUE(::CreateHardLinkW(Wide(other).c_str(), Wide(target).c_str(), nullptr));
    ASSERT_EQ(quorrin::SaveFile(target.c_str(), {"new\n", "list\n"}).status,
              quorrin::SaveStatus::Ok);
    // The new text is 11 bytes and the earlier one 28, so this also shows that the old tail is cut
    // off.
    EXPECT_EQ(ReadBytes(target), "new\r\nlist\r\n");
    EXPECT_EQ(ReadBytes(other), "new\r\nlist\r\n") << "both names still name one file";
    EXPECT_EQ(NamesIn(dir), (std::vector<std::string>{"list.txt", "other name.txt"}));
}

// A save whose process ends half-way, as when it is killed or the machine's
// power goes: the new file goes with it, the earlier one stays as it was.
TEST(WindowsSaving, KilledHalfWayLeavesTheEarlierFileAlone)
{
    TempDir dir;
    const std::string script = dir.Write("q.ipt", kScript);
    const std::string earlier = "earlier\r\n";
    const std::string target = dir.Write("list.txt", earlier);

    // The save stops after its first piece until it is ended.
    ::SetEnvironmentVariableW(L"QUORRIN_TEST_SAVE_PAUSE", L"1");
    // The paths are quoted because a temporary folder's path may contain spaces.
    std::wstring line = L"\"" + Wide(CommandsTestBuild()) + L"\" -o \"" + Wide(target) + L"\" \"" +
                        Wide(script) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    // CreateProcessW may write into the command line, so it gets the string's own buffer. The
    // child copies the environment as it starts, so the variable can be removed straight after,
    // before an assertion could leave the test.
    const bool started = ::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                          nullptr, &startup, &child);
    ::SetEnvironmentVariableW(L"QUORRIN_TEST_SAVE_PAUSE", nullptr);
    ASSERT_TRUE(started);
    bool halfWay = false;
    // Waits for a third name beside the script and the earlier list, which is the save's new file.
    // It gives up after 500 looks 10 ms apart, about five seconds.
    for (int i = 0; i < 500 && !halfWay; ++i)
    {
        halfWay = NamesIn(dir).size() == 3;
        ::Sleep(10);
    }
    ::TerminateProcess(child.hProcess, 9);
    ::WaitForSingleObject(child.hProcess, INFINITE);
    ::CloseHandle(child.hThread);
    ::CloseHandle(child.hProcess);

    // Checked after the child has been ended, so a failure leaves no paused process behind. Ending
    // a process is not immediate, hence the wait above before the folder is looked at.
    EXPECT_TRUE(halfWay) << "the save never began its new file";
    EXPECT_EQ(ReadBytes(target), earlier);
    EXPECT_EQ(NamesIn(dir), (std::vector<std::string>{"list.txt", "q.ipt"}));
}

} // namespace
