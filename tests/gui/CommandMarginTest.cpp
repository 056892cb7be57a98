// The log's margin: beside each "COMMAND>> " line the script line its
// CHATSTR stands on, as quorrin-commands -n counts it, for the lists of
// every load the log holds; the log's text stays as it was.
#include "GuiTest.h"
#include "RunProgram.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// -n's line numbers for the script at path.
std::vector<wxString> NumberedLines(const std::string& path)
{
    const ProgramResult run = RunProgram(CommandsProgram(), {"-n", path});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::vector<wxString> lines;
    for (std::size_t at = 0; at < run.out.size(); at = run.out.find('\n', at) + 1)
    {
        const std::size_t number = at + path.size() + 1;
        lines.push_back(
            wxString::FromUTF8(run.out.substr(number, run.out.find(':', number) - number)));
    }
    return lines;
}

// What the margin shows beside each line from the log's line first on: all
// in view in a window this tall.
std::vector<wxString> MarginFrom(int first)
{
    Frame().SetSize(wxSize(600, 900));
    YieldUntil([] { return false; }, 10, 5);
    LogControl()->ScrollToLine(first);
    YieldUntil([] { return false; }, 10, 5);
    std::vector<wxString> shown;
    for (int line = first; line < LogControl()->GetLineCount() - 1; ++line)
        shown.push_back(LogControl()->MarginGetText(line));
    return shown;
}

TEST(CommandMargin, ShowsTheLinesThatDashNPrints)
{
    const std::string msg = " { \"hi\" LOCALMSG }";
    struct Case
    {
        const char* name;
        std::string script;
    };
    const Case cases[] = {
        {"over lines",
         "; a comment\n\nCHATSTR \"a\"\n==\nIF" + msg + "\nx\nCHATSTR \"b\" == IF" + msg},
        {"CR LF",
         "\r\n\r\nCHATSTR \"a\" ==\r\n IF" + msg + "\r\n\r\n\r\nCHATSTR \"b\" == IF" + msg},
        {"lone CR", "\r\r\rCHATSTR \"a\" ==\r IF\r" + msg + "\rCHATSTR\r\"b\" == IF" + msg},
    };
    TempDir dir;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = dir.Write(std::string(c.name) + ".ipt", c.script);
        const int first = LogControl()->GetLineCount() - 1;
        const wxString before = LogText();
        Frame().LoadScript(path);
        // Opened, the commands, finished: numbers beside the commands alone.
        std::vector<wxString> expected{""};
        for (const wxString& line : NumberedLines(path))
            expected.push_back(line);
        expected.push_back("");
        EXPECT_EQ(MarginFrom(first), expected);
        EXPECT_EQ(expected.size(), 4u);
        // None of it in the log's text: the numbers stand beside its lines.
        const wxString added = LogText().substr(before.size());
        EXPECT_TRUE(added.StartsWith(">> Quorrin opened successfully;")) << added;
        EXPECT_EQ(added.Freq('\n'), 4u);
        for (int line = first + 1; line < first + 3; ++line)
            EXPECT_TRUE(LogControl()->GetLineText(line).StartsWith("COMMAND>> ")) << line;
    }
    // The earlier loads' lines keep theirs.
    const std::vector<wxString> all = MarginFrom(1);
    EXPECT_EQ(std::count(all.begin(), all.end(), wxString()), 2 * 3);
    EXPECT_TRUE(TakeToolkitMessages().empty());
}

} // namespace
