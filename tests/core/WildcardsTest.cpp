// The rules of a Windows program's wildcards, on any system: which words of
// a command line as typed were quoted, what * and ? match, and what a list
// of arguments becomes (names in byte order, a pattern matching nothing as
// typed).
#include "Wildcards.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{

// Each list has one flag per word, the program's name first. A flag is true when a real quote
// stands anywhere in the word, so r"*".ipt counts as quoted as a whole. The program's own flag
// stays false, even for the quoted path in the second case.
TEST(Wildcards, QuotedArgumentsAsWindowsSplitsTheLine)
{
    struct Case
    {
        const char* line;
        std::vector<bool> quoted;
    };
    const Case cases[] = {
        {"prog", {false}},
        {"\"C:\\Program Files\\q.exe\" -c r*.ipt", {false, false, false}},
        {"prog \"r*.ipt\" r*.ipt", {false, true, false}},
        {"prog r\"*\".ipt", {false, true}},
        {"prog \"two words\" one", {false, true, false}},
        {"prog   spaced\t\ttabs  ", {false, false, false}},
        {"prog \"\"", {false, true}},
        // Backslashes escape only quotes: \" is a quote character.
        {"prog a\\\"b* c", {false, false, false}},
        {"prog a\\\\\"b c\" d", {false, true, false}},
        {"prog dir\\*.ipt", {false, false}},
        // "" inside quotes is a quote character, the quotes going on.
        {"prog \"a\"\"b c\" d", {false, true, false}},
        {"prog \"open to the end", {false, true}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(quorrin::QuotedArguments(c.line), c.quoted) << c.line;
}

TEST(Wildcards, StarAndQuestionMarkInAnyCase)
{
    struct Case
    {
        const char* pattern;
        const char* name;
        bool matches;
    };
    // In "*a*b*" against "xxbxxaxx" the only b stands before the only a, so no split of the stars
    // fits. "r0000*.ipt" needs four zeros, and "r0001.ipt" has a 1 in the fourth one's place.
    const Case cases[] = {
        {"*.ipt", "a.ipt", true},
        {"*.ipt", "UP.IPT", true},
        {"*.ipt", ".ipt", true},
        {"*.ipt", "a.iptx", false},
        {"*.ipt", "a.ipt.txt", false},
        {"r0000*.ipt", "r00001.ipt", true},
        {"r0000*.ipt", "r0001.ipt", false},
        {"a?.ipt", "ab.ipt", true},
        {"a?.ipt", "a.ipt", false},
        {"a?.ipt", "abc.ipt", false},
        {"a?.ipt", "a\xC3\xA9.ipt", true}, // one character, two bytes
        {"*", "anything", true},
        {"*a*b*", "xxaxxbxx", true},
        {"*a*b*", "xxbxxaxx", false},
        {"**.ipt", "x.ipt", true},
        {"?", "", false},
        {"*", "", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(quorrin::MatchesWildcard(c.pattern, c.name), c.matches)
            << c.pattern << " " << c.name;
}

class WildcardFolder : public testing::Test
{
protected:
    WildcardFolder()
    {
        // "r0001.ipt" has one zero too few for r0000*, and "R00003.IPT" is found only when case is
        // ignored. The files are empty because only their names matter.
        for (const char* name :
             {"r00002.ipt", "r00001.ipt", "R00003.IPT", "r0001.ipt", "other.txt"})
            m_dir.Write(name, "");
        std::filesystem::create_directory(m_dir.Path() / "sub");
        m_dir.Write("sub/s.ipt", "");
        // The slash at the end lets the tests append a pattern directly, and it must come back
        // unchanged in the results.
        m_folder = m_dir.Path().string() + "/";
    }

    TempDir m_dir;
    std::string m_folder;
};

TEST_F(WildcardFolder, MatchesAreTheFolderAsTypedAndTheNamesInByteOrder)
{
    // Byte order puts 'R' (0x52) before 'r' (0x72), so R00003.IPT comes first although its number
    // is the highest.
    EXPECT_EQ(quorrin::ExpandWildcards(m_folder + "r0000*.ipt"),
              (std::vector<std::string>{m_folder + "R00003.IPT", m_folder + "r00001.ipt",
                                        m_folder + "r00002.ipt"}));
    // A folder's name is matched just as a file's is.
    EXPECT_EQ(quorrin::ExpandWildcards(m_folder + "s?b"),
              std::vector<std::string>{m_folder + "sub"});
    EXPECT_EQ(quorrin::ExpandWildcards(m_folder + "s*/*.ipt"), std::vector<std::string>{})
        << "wildcards in the folder's part are not expanded";
    // No match gives an empty list here. Keeping the pattern as typed is left to
    // WithWildcardsExpanded, as "*.none" shows below.
    EXPECT_EQ(quorrin::ExpandWildcards(m_folder + "none*"), std::vector<std::string>{});
    EXPECT_EQ(quorrin::ExpandWildcards(m_folder + "missing/*"), std::vector<std::string>{});
}

TEST_F(WildcardFolder, ArgumentsExpandedUnlessQuotedOptionsOrHelp)
{
    const std::vector<std::string> arguments = {
        "prog", "-c", m_folder + "r0000?.ipt", m_folder + "r0000*.ipt", m_folder + "*.none",
        "-o*",  "/?", m_folder + "sub/*.ipt"};
    // Flags go by position: the true one belongs to r0000*.ipt, which would match three files if
    // it were not quoted.
    const std::vector<bool> quoted = {false, false, false, true, false, false, false, false};
    EXPECT_EQ(
        quorrin::WithWildcardsExpanded(arguments, quoted),
        (std::vector<std::string>{"prog", "-c", m_folder + "R00003.IPT", m_folder + "r00001.ipt",
                                  m_folder + "r00002.ipt", m_folder + "r0000*.ipt",
                                  m_folder + "*.none", "-o*", "/?", m_folder + "sub/s.ipt"}));
    // Two flags for eight arguments cannot be paired up, so even the unquoted patterns stay.
    EXPECT_EQ(quorrin::WithWildcardsExpanded(arguments, {false, false}), arguments)
        << "flags that do not fit the arguments expand nothing";
}

} // namespace
