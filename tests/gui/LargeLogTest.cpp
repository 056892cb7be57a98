// The log after a load of a million commands: exactly the lines, in order,
// and shown wherever it is scrolled, the end, the middle and the top.
#include "GuiTest.h"
#include "TestFiles.h"
#include "WindowPicture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// Builds a script of kCommands lines, loads it through ParseScript and checks the result twice: as
// text, against lines made by the same Command(i) that wrote the script, and as pixels, at several
// scroll positions. Command must therefore give the same text for the same i on every call. LineAt
// and LogShowsText turn what is on screen into a line number and a yes or no, which the test polls
// because drawing lags behind scrolling.
constexpr int kCommands = 1000000;
constexpr int kLongCommand = kCommands / 2;
// The greeting and the "opened" line come before the first command's.
constexpr long kFirstCommandLine = 2;

std::string Command(int i)
{
    if (i == kLongCommand) // longer than any window is wide, one word
        return "CHATSTR \"" + std::string(5000, 'x') + "\" == IF";
    // Now and then a word that is not ASCII.
    return "CHATSTR \"" + std::string(i % 1000 == 7 ? "caf\xc3\xa9" : "w") + std::to_string(i) +
           "\" == IF";
}

std::string MillionCommandScript()
{
    std::string script;
    // An ordinary line takes at most 47 bytes: 18 for the block, 27 for the command and 2 for the
    // line end. The rest of the 56 also covers the one long command, so the string never has to
    // grow.
    script.reserve(std::size_t{kCommands} * 56);
    for (int i = 0; i < kCommands; ++i)
        script += "{ \"hi\" LOCALMSG } " + Command(i) + "\r\n";
    return script + "{ \"bye\" LOCALMSG }\r\n";
}

// For a readable failure: where two long texts part.
testing::AssertionResult SameText(const wxString& actual, const wxString& expected)
{
    if (actual == expected)
        return testing::AssertionSuccess();
    // If one text is only the start of the other, at stops at the shorter length and that side's
    // excerpt is empty.
    std::size_t at = 0;
    while (at < actual.length() && at < expected.length() && actual[at] == expected[at])
        ++at;
    return testing::AssertionFailure()
           << actual.length() << " characters instead of " << expected.length()
           << ", first different at " << at << ": \"" << actual.Mid(at, 60).utf8_string()
           << "\" instead of \"" << expected.Mid(at, 60).utf8_string() << "\"";
}

long LineAt(int y)
{
    long pos = 0, line = 0;
    LogControl()->HitTest(wxPoint(5, y), &pos);
    LogControl()->PositionToXY(pos, nullptr, &line);
    return line;
}

bool LogShowsText()
{
    return ShowsText(SharesOf(PictureOf(LogControl())));
}

TEST(LargeLog, MillionCommandsLoggedExactlyAndShownWhereverScrolled)
{
    TempDir dir;
    const std::string path = dir.Write("million.ipt", MillionCommandScript());
    std::string lines;
    // The script ends its lines with \r\n, but the list is expected with \n alone.
    for (int i = 0; i < kCommands; ++i)
        lines += "COMMAND>> " + Command(i) + "\n";
    const wxString before = LogText();

    ASSERT_EQ(App().ParseScript(wxString::FromUTF8(path)), 1);

    ASSERT_EQ(State().GetCommandCount(), kCommands);
    EXPECT_EQ(State().GetCommandList(), lines);
    EXPECT_TRUE(SameText(LogText(), before +
                                        ">> Quorrin opened successfully; Parsing file for script "
                                        "commands...\n" +
                                        wxString::FromUTF8(lines) + ">> Finished parsing;\n"));

    const int bottom = LogControl()->GetClientSize().y - 5;
    // The log ends with a newline, so its last line is empty; the check below also accepts the
    // line before it, which holds the closing message.
    const long lastLine = LogControl()->GetNumberOfLines() - 1;
    EXPECT_TRUE(
        YieldUntil([&] { return LineAt(bottom) >= lastLine - 1 && LogShowsText(); }, 200, 10))
        << "the end: line " << LineAt(bottom) << " of " << lastLine;

    struct Place
    {
        const char* name;
        long line;
    };
    for (const Place& place :
         {Place{"the long line", kFirstCommandLine + kLongCommand},
          Place{"a line not ASCII", kFirstCommandLine + 123007}, Place{"the top", 0}})
    {
        SCOPED_TRACE(place.name);
        LogControl()->ShowPosition(LogControl()->XYToPosition(0, place.line));
        EXPECT_TRUE(YieldUntil(
            [&] {
                // ShowPosition may put the line at any height, so it only has to lie between the
                // top and bottom lines shown.
                return LineAt(5) <= place.line && place.line <= LineAt(bottom) && LogShowsText();
            },
            200, 10))
            << "lines " << LineAt(5) << " to " << LineAt(bottom) << " shown";
        // The top line is the greeting, which has no command to compare with.
        if (place.line >= kFirstCommandLine)
        {
            const int i = static_cast<int>(place.line - kFirstCommandLine);
            EXPECT_EQ(LogControl()->GetLineText(place.line),
                      wxString::FromUTF8("COMMAND>> " + Command(i)));
        }
    }
}

} // namespace
