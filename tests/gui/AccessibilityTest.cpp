// The log and the status bar as a screen reader reads them: through AT-SPI,
// on the bus that main started for this process (AccessibilityBus.h), by a
// reader in a process of its own (read_accessible.py) while the window
// keeps answering.
#include "AccessibilityBus.h"
#include "GuiTest.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <wx/clipbrd.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace
{

using Records = std::vector<std::pair<std::string, std::string>>;

// The reader's records: "KEY LENGTH\n", LENGTH bytes, "\n".
Records ReadRecords(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    Records records;
    std::string key;
    std::size_t length = 0;
    // The extraction stops at the newline after the length, and get() takes it. A file that is
    // missing gives no records.
    while (in >> key >> length && in.get() == '\n')
    {
        std::string value(length, '\0');
        in.read(value.data(), static_cast<std::streamsize>(length));
        in.get();
        records.emplace_back(key, value);
    }
    return records;
}

std::vector<std::string> All(const Records& records, const std::string& key)
{
    std::vector<std::string> values;
    for (const auto& [k, value] : records)
        if (k == key)
            values.push_back(value);
    return values;
}

// A wrong count is reported but does not stop the test. With several values the first is returned,
// with none an empty string.
std::string One(const Records& records, const std::string& key)
{
    const std::vector<std::string> values = All(records, key);
    EXPECT_EQ(values.size(), 1u) << key;
    return values.empty() ? std::string() : values.front();
}

// "START END TEXT" (or "START END").
struct Span
{
    long start = -1, end = -1;
    std::string text;
};

Span ParseSpan(const std::string& value)
{
    Span span;
    std::istringstream in(value);
    in >> span.start >> span.end;
    // The text is cut out by position, not extracted, so its spaces and newline stay. In "12 15
    // ab\n" it starts at 6. Without a text, get() meets the end and text stays empty.
    if (in.get() == ' ')
        span.text = value.substr(static_cast<std::size_t>(in.tellg()));
    return span;
}

// The reader as a child process; the event loop turns while it runs.
class Reader
{
public:
    Reader(const TempDir& dir, const std::vector<std::string>& args) : m_out(dir / "records")
    {
        const std::string errors = dir / "errors";
        std::vector<std::string> all = {QUORRIN_ACCESSIBILITY_READER, std::to_string(::getpid()),
                                        m_out};
        all.insert(all.end(), args.begin(), args.end());
        m_child = ::fork();
        // The child never goes back into the test: it becomes the reader, or leaves with 127 when
        // that cannot be started. _exit skips the exit handlers and buffered output it shares with
        // the parent.
        if (m_child == 0)
        {
            // The reader's messages go to a file, so the test can show them after the reader has
            // ended.
            const int err = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(err, STDERR_FILENO);
            std::vector<char*> argv;
            argv.reserve(all.size() + 1);
            for (std::string& arg : all)
                argv.push_back(arg.data());
            // execv finds the end of the arguments by this null. The other pointers lead into the
            // strings of all, which must not change before the call.
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        m_errors = errors;
    }

    // A test that stops early must not leave the reader running, nor a zombie once it is killed.
    // After its status has been collected the process id may belong to another process, hence the
    // check of m_status.
    ~Reader()
    {
        if (m_child > 0 && m_status < 0)
        {
            ::kill(m_child, SIGKILL);
            ::waitpid(m_child, nullptr, 0);
        }
    }

    bool Ended()
    {
        // Asks without blocking. Once the status is collected the child is not waited for again. A
        // reader ended by a signal counts as 128.
        int status = 0;
        if (m_status < 0 && ::waitpid(m_child, &status, WNOHANG) == m_child)
            m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        return m_status >= 0;
    }

    // The exit status, or -1 when the reader did not end in time.
    int Wait()
    {
        // The reader puts its questions to this very process, so a blocking wait here would leave
        // them unanswered.
        YieldUntil([this] { return Ended(); }, 3000, 10);
        return m_status;
    }

    // Meant for after the reader has ended; before that the last record may be half written.
    Records Found() const { return ReadRecords(m_out); }
    std::string Errors() const { return ReadBytes(m_errors); }

private:
    std::string m_out, m_errors;
    pid_t m_child = -1;
    int m_status = -1;
};

// Skips when this machine cannot run the reader at all.
#define SKIP_WITHOUT_BUS()                                                                         \
    do                                                                                             \
    {                                                                                              \
        const AccessibilityBus* bus = AccessibilityBus::Current();                                 \
        if (!bus || !bus->Running())                                                               \
            GTEST_SKIP() << "no accessibility bus: " << (bus ? bus->Problem() : "none started");   \
    } while (false)

// With status 77 the reader's messages become the reason for the skip. GTEST_SKIP returns from the
// function it stands in, so this has to be used in the test's own body.
#define SKIP_IF_NO_READER(reader, status)                                                          \
    if ((status) == 77)                                                                            \
    GTEST_SKIP() << (reader).Errors()

// Chat commands whose text is not all ASCII: a byte count is no character
// count, and a control byte shows as its picture. The last CHATSTR, with no
// MSG after it, is no command.
std::string ScriptOf(int commands)
{
    std::string script = "ON OUTCHAT {\n";
    for (int i = 0; i < commands; ++i)
        script += "  { \"ok\" LOCALMSG } CHATSTR \"caf\xC3\xA9\x01" + std::to_string(i) +
                  "\" == IF\n";
    return script + "  { \"bye\" LOCALMSG } CHATSTR \"bye\" == IF\n}\n";
}

std::vector<std::string> LinesOf(const std::string& text)
{
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < text.size();)
    {
        // Each line keeps its newline. A last line without one makes find return npos, and min
        // then picks the last byte: "ab\nc" gives "ab\n" and "c". An empty text does not enter the
        // loop, so size() - 1 cannot wrap.
        const std::size_t end = std::min(text.find('\n', start), text.size() - 1) + 1;
        lines.push_back(text.substr(start, end - start));
        start = end;
    }
    return lines;
}

class Accessibility : public testing::Test
{
protected:
    TempDir m_dir;
};

TEST_F(Accessibility, ReaderReadsTheWholeLogLineByLineAndEachStatusField)
{
    SKIP_WITHOUT_BUS();
    Frame().LoadScript(wxString::FromUTF8(m_dir.Write("accented.ipt", ScriptOf(5))));
    const wxString log = LogText();
    ASSERT_NE(log.find(wxString::FromUTF8("caf\xC3\xA9\xE2\x90\x81"
                                          "3")),
              wxString::npos);
    // The second command line selected, the caret at its end.
    const long selectStart = static_cast<long>(log.find("COMMAND>>", log.find("COMMAND>>") + 1));
    const long selectEnd = static_cast<long>(log.find('\n', selectStart)) + 1;
    // The control counts positions in UTF-8 bytes, while find on the log counts characters. An
    // accented e is one character but two bytes, so each offset is converted before it goes to the
    // control.
    const auto bytes = [&log](long characters) {
        return static_cast<int>(log.Left(characters).utf8_string().size());
    };
    g_logWindow->SetSelection(bytes(selectStart), bytes(selectEnd));
    g_logWindow->SetFocus();
    // The focus has to have arrived before the reader starts, since " focused " is among the
    // states expected below.
    ASSERT_TRUE(YieldUntil([] { return g_logWindow->HasFocus(); }, 200, 5));

    Reader reader(m_dir, {"tree"});
    const int status = reader.Wait();
    // The control handed the selection to GTK's primary selection, whose
    // data the toolkit's clipboard would keep to the end.
    wxTheClipboard->UsePrimarySelection(true);
    wxTheClipboard->Clear();
    wxTheClipboard->UsePrimarySelection(false);
    // Stands after the clipboard is cleared, so that a skipped test clears it as well.
    SKIP_IF_NO_READER(reader, status);
    ASSERT_EQ(status, 0) << reader.Errors();
    const Records found = reader.Found();

    EXPECT_EQ(One(found, "role"), "text");
    EXPECT_EQ(One(found, "name"), "Log");
    // The spaces at both ends let a whole word be searched for: " Text " is not found inside
    // "EditableText".
    const std::string interfaces = " " + One(found, "interfaces") + " ";
    EXPECT_NE(interfaces.find(" Text "), std::string::npos) << interfaces;
    EXPECT_EQ(interfaces.find(" EditableText "), std::string::npos) << interfaces;
    const std::string states = " " + One(found, "states") + " ";
    for (const char* state : {" read-only ", " multi-line ", " focusable ", " focused "})
        EXPECT_NE(states.find(state), std::string::npos) << state << " in" << states;
    EXPECT_EQ(states.find(" editable "), std::string::npos) << states;

    const std::string text = log.utf8_string();
    EXPECT_EQ(One(found, "characters"), std::to_string(log.length()));
    EXPECT_EQ(One(found, "text"), text);
    const std::vector<std::string> expected = LinesOf(text);
    const std::vector<std::string> lines = All(found, "line");
    ASSERT_EQ(lines.size(), expected.size());
    // Counts characters. Each line must start where the one before it ended, so a gap or an
    // overlap fails.
    long offset = 0;
    for (std::size_t i = 0; i < lines.size(); ++i)
    {
        const Span line = ParseSpan(lines[i]);
        EXPECT_EQ(line.text, expected[i]) << "line " << i;
        EXPECT_EQ(line.start, offset) << "line " << i;
        offset += static_cast<long>(wxString::FromUTF8(expected[i]).length());
        EXPECT_EQ(line.end, offset) << "line " << i;
    }

    EXPECT_EQ(One(found, "caret"), std::to_string(selectEnd));
    const std::vector<std::string> selections = All(found, "selection");
    ASSERT_EQ(selections.size(), 1u);
    EXPECT_EQ(ParseSpan(selections[0]).start, selectStart);
    EXPECT_EQ(ParseSpan(selections[0]).end, selectEnd);

    const auto [fileField, countField] = StatusTexts();
    EXPECT_EQ(countField, "5 commands");
    const std::vector<std::string> fieldTexts = {fileField.utf8_string(), countField.utf8_string()};
    EXPECT_EQ(All(found, "field-role"), std::vector<std::string>(2, "label"));
    EXPECT_EQ(All(found, "field-name"), fieldTexts);
    EXPECT_EQ(All(found, "field-text"), fieldTexts);

    // The caret stands on the third command's line: its script line (the
    // fourth) is the description.
    EXPECT_EQ(One(found, "description"), "line 4 of accented.ipt");
    EXPECT_EQ(One(found, "input-role"), "text");
    EXPECT_EQ(One(found, "input-name"), "Input");
}

TEST_F(Accessibility, EachAppendIsOneInsertionHoweverLongAndFocusAndCaretAreTold)
{
    SKIP_WITHOUT_BUS();
    // The two files keep the processes in step: the test makes no events before ready exists, and
    // makes done when it has finished.
    const std::string ready = m_dir / "ready", done = m_dir / "done";
    Reader reader(m_dir, {"events", ready, done});
    // Also stops when the reader ends, so one that cannot run is noticed at once and not after the
    // full wait.
    YieldUntil([&] { return std::filesystem::exists(ready) || reader.Ended(); }, 2000, 10);
    if (reader.Ended())
    {
        const int status = reader.Wait();
        SKIP_IF_NO_READER(reader, status);
        FAIL() << "the reader ended with " << status << ": " << reader.Errors();
    }
    ASSERT_TRUE(std::filesystem::exists(ready)) << reader.Errors();
    // From the input field to the log.
    g_inputControl->SetFocus();
    ASSERT_TRUE(YieldUntil([] { return wxWindow::FindFocus() == g_inputControl; }, 200, 5));
    g_logWindow->SetFocus();
    ASSERT_TRUE(YieldUntil([] { return g_logWindow->HasFocus(); }, 200, 5));

    int appends = 0;
    // One text event is expected for each append. Skip() passes the event on to the other
    // handlers. The lambda has a name because Unbind needs the same object that was bound.
    const auto count = [&appends](wxCommandEvent& event) {
        ++appends;
        event.Skip();
    };
    g_logWindow->Bind(wxEVT_TEXT, count);
    // The appended text starts at this character offset; the log may already hold something.
    const long before = static_cast<long>(LogText().length());
    // Some 3 MiB of lines: the log takes them in several slices.
    Frame().LoadScript(wxString::FromUTF8(m_dir.Write("long.ipt", ScriptOf(80000))));
    g_logWindow->Unbind(wxEVT_TEXT, count);
    ASSERT_EQ(StatusTexts().second, "80000 commands");
    // Makes sure the load really was split; with a single append the comparison below would show
    // little.
    EXPECT_GE(appends, 5);
    // The caret to the start of the second line, in characters.
    const wxString log = LogText();
    const long second = static_cast<long>(log.find('\n')) + 1;
    bool updated = false;
    const auto noteUpdate = [&updated](wxStyledTextEvent& event) {
        updated = true;
        event.Skip();
    };
    g_logWindow->Bind(wxEVT_STC_UPDATEUI, noteUpdate);
    g_logWindow->GotoPos(static_cast<int>(log.Left(second).utf8_string().size()));
    // The control tells of the move when it next draws.
    EXPECT_TRUE(YieldUntil([&updated] { return updated; }, 200, 5));
    g_logWindow->Unbind(wxEVT_STC_UPDATEUI, noteUpdate);
    // Made only after the caret's move has been drawn, so the reader does not stop listening
    // before it is told of it.
    std::ofstream(done).close();
    const int status = reader.Wait();
    SKIP_IF_NO_READER(reader, status);
    ASSERT_EQ(status, 0) << reader.Errors();
    const Records found = reader.Found();

    const std::vector<std::string> inserts = All(found, "insert");
    EXPECT_EQ(inserts.size(), static_cast<std::size_t>(appends));
    long offset = before;
    std::string inserted;
    for (const std::string& value : inserts)
    {
        // In these records the second number is the length of the insertion, not its end.
        const Span insert = ParseSpan(value);
        EXPECT_EQ(insert.start, offset);
        EXPECT_EQ(static_cast<long>(wxString::FromUTF8(insert.text).length()), insert.end)
            << "the length in characters";
        // An insertion of 100 characters at 20 means that the next must start at 120.
        offset += insert.end;
        inserted += insert.text;
    }
    EXPECT_EQ(offset, static_cast<long>(log.length()));
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both texts, megabytes of them, on
    // a failure.
    EXPECT_TRUE(inserted == log.Mid(static_cast<std::size_t>(before)).utf8_string())
        << "the inserted texts are not the appended text";

    EXPECT_FALSE(All(found, "focused").empty()) << "no focus event";
    const std::vector<std::string> carets = All(found, "caret");
    ASSERT_FALSE(carets.empty()) << "no caret move";
    // Loading may move the caret too, so only the last move reported is compared.
    EXPECT_EQ(carets.back(), std::to_string(second));
}

} // namespace
