// Each command's script line as the window's margin shows it: the same lines
// the plain reading of the rules gives, in order, over every kind of line
// break and over scripts of many chunks.
#include "CommandLines.h"
#include "ListPrinters.h"

#include "GeneratedScripts.h"
#include "ReferenceScanner.h"
#include "ScanCollector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

std::vector<std::size_t> ReferenceLines(const std::string& script)
{
    std::vector<std::size_t> lines;
    for (const reference::Command& command : reference::Commands(script))
        lines.push_back(command.line);
    return lines;
}

TEST(CommandLines, AreTheLinesOfTheKeywords)
{
    const std::string msg = " LOCALMSG";
    struct Case
    {
        const char* name;
        std::string script;
        std::vector<std::size_t> lines;
    };
    const Case cases[] = {
        {"none", "no commands here\n", {}},
        {"LF", "a\nCHATSTR \"a\" == IF" + msg + "\n\nCHATSTR \"b\" == IF" + msg, {2, 4}},
        {"CR LF", "a\r\nCHATSTR \"a\" ==\r\nIF" + msg + "\r\nCHATSTR \"b\" == IF" + msg, {2, 4}},
        {"lone CR", "\r\rCHATSTR \"a\"\r==\rIF" + msg + "\rCHATSTR \"b\" == IF" + msg, {3, 6}},
        {"mixed", "\n\r\n\rCHATSTR \"a\" == IF CHATSTR \"b\" == IF" + msg, {4, 4}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(quorrin::CollectCommandLines(c.script), c.lines);
        EXPECT_EQ(quorrin::CollectCommandLines(c.script), ReferenceLines(c.script));
    }
}

// Over many chunks and threads, the lines the numbered list (-n) prints.
TEST(CommandLines, AreTheNumberedListsLines)
{
    const std::string script = ChatHandlers(3u << 20);
    const std::string numbered =
        ScanCollect(script, quorrin::NumberedListPrinter("", {false, false})).text;
    std::vector<std::size_t> printed;
    for (std::size_t at = 0; at < numbered.size(); at = numbered.find('\n', at) + 1)
        printed.push_back(std::stoul(numbered.substr(at, numbered.find(':', at) - at)));
    const std::vector<std::size_t> lines = quorrin::CollectCommandLines(script);
    ASSERT_GT(lines.size(), 10000u);
    EXPECT_EQ(lines, printed);
}

} // namespace
