// The trigger rules, as a table of small scripts and the commands they yield,
// and the fast scanner against the plain reading of the rules on generated
// scripts, on every kernel set, chunk size and number of threads.
#include "GeneratedScripts.h"
#include "ReferenceScanner.h"
#include "ScanCollector.h"
#include "ScanTuning.h"
#include "fuzz/ScannerCheck.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

using namespace std::string_literals;

namespace
{

std::vector<std::string> Scan(const std::string& script)
{
    return CommandTexts(script, ScanCollect(script).commands);
}

std::vector<std::string> ReferenceTexts(const std::string& script)
{
    std::vector<std::string> texts;
    for (const reference::Command& c : reference::Commands(script))
        texts.push_back(c.text);
    return texts;
}

struct RuleCase
{
    const char* name;
    std::string script;
    std::vector<std::string> commands;
};

class ScannerRules : public testing::TestWithParam<RuleCase>
{
};

TEST_P(ScannerRules, YieldsExactlyTheseCommands)
{
    const RuleCase& c = GetParam();
    EXPECT_EQ(Scan(c.script), c.commands);
    // The differential test trusts the reference, so it must read the rules
    // the same way.
    EXPECT_EQ(ReferenceTexts(c.script), c.commands);
}

const RuleCase kRuleCases[] = {
    {"Empty", "", {}},
    {"Plain", "{ greet SAY } CHATSTR word == IF { } LOCALMSG", {"CHATSTR word == IF"}},
    {"CaseKeptAsWritten", "chatstr word == if ; localmsg", {"chatstr word == if"}},
    {"AssignmentWithSpace", "reply CHATSTR = \"a\" == IF MSG", {}},
    {"AssignmentWithoutSpace", "reply chatstr= \"a\" == IF MSG", {}},
    {"ComparisonRightAfterKeyword", "\"hi\" CHATSTR == IF LOCALMSG", {"CHATSTR == IF"}},
    {"ComparisonRightAfterKeywordNoSpace", "\"hi\" chatstr== IF MSG", {"chatstr== IF"}},
    {"AssignmentAtEnd", "x CHATSTR=", {}},
    {"TwoSpacesIsNoAssignment", "CHATSTR  == hi IF LOCALMSG", {"CHATSTR  == hi IF"}},
    {"SingleEqualsBeforeIf", "CHATSTR a = b IF MSG", {}},
    {"EqualsOnlyAfterIf", "CHATSTR a IF x = y MSG", {"CHATSTR a IF"}},
    {"NoEqualsAnywhere", "CHATSTR a IF MSG", {}},
    {"NoIf", "CHATSTR a == MSG", {}},
    {"MsgMissing", "CHATSTR a == IF { } SAY", {}},
    {"MsgAfterLetterBeforeIf", "CHATSTR a == LOCALMSG IF", {}},
    {"MsgAfterSpaceBeforeIf", "CHATSTR a == MSG IF", {"CHATSTR a == MSG IF"}},
    {"MsgAfterTabBeforeIf", "CHATSTR a == \tMSG IF", {}},
    {"MultiLineCondition",
     "CHATSTR \"a\" ==\n\"b\" OR\r\nIF x LOCALMSG",
     {"CHATSTR \"a\" == \"b\" OR IF"}},
    {"IfElseResumesAtElse",
     "CHATSTR a == IFELSE CHATSTR b == IF MSG",
     {"CHATSTR a == IF", "CHATSTR b == IF"}},
    {"NotifyClosesToo", "CHATSTR a == NOTIFY MSG", {"CHATSTR a == NOTIF"}},
    {"TwoKeywordsOneIf",
     "CHATSTR a == CHATSTR b == OR IF MSG",
     {"CHATSTR a == CHATSTR b == OR IF"}},
    {"IfRightAfterKeyword", "CHATSTRIF == MSG", {"CHATSTRIF"}},
    {"DoubledKeywordAccepted", "cHaTsTrChAtStR == IF MSG", {"cHaTsTrChAtStR == IF"}},
    {"DoubledKeywordBothSkipped", "CHATSTRCHATSTR= 1 == IF MSG", {}},
    {"SkipResumesSevenOn", "CHATSTR= CHATSTR == IF MSG", {"CHATSTR == IF"}},
    {"NulIsAnOrdinaryByte", "x\0y CHATSTR a\0 == IF MSG"s, {"CHATSTR a\0 == IF"s}},
    {"CrLfIsOneSpace", "CHATSTR a\r\n== IF MSG", {"CHATSTR a == IF"}},
    {"LoneCrIsOneSpace", "CHATSTR a\r== IF MSG", {"CHATSTR a == IF"}},
    {"LfCrIsTwoBreaks", "CHATSTR a\n\r== IF MSG", {"CHATSTR a  == IF"}},
    {"BreakMakesMsgFollowSpace", "CHATSTR a ==\nMSG IF", {"CHATSTR a == MSG IF"}},
    {"KeywordCutShort", "CHATSTR", {}},
    {"NonAsciiKept", "CHATSTR \"caf\xe9\" == IF MSG", {"CHATSTR \"caf\xe9\" == IF"}},
};

INSTANTIATE_TEST_SUITE_P(Table, ScannerRules, testing::ValuesIn(kRuleCases),
                         [](const testing::TestParamInfo<RuleCase>& info) {
                             return info.param.name;
                         });

TEST(ScannerLines, KeywordLineAndLineStartCountEveryKindOfBreak)
{
    const std::string raw = "a\r\nCHATSTR x == IF\rb\n\n  CHATSTR\r\ny == IF MSG"s;
    const ScanCollected scan = ScanCollect(raw, quorrin::NumberedListPrinter("s.ipt"));
    ASSERT_EQ(scan.commands.size(), 2u);
    EXPECT_EQ(scan.commands[0].line, 2u);
    EXPECT_EQ(scan.commands[0].lineStart, 3u);
    EXPECT_EQ(scan.commands[1].line, 5u);
    EXPECT_EQ(scan.commands[1].lineStart, 22u);
    EXPECT_EQ(scan.text, "s.ipt:2: CHATSTR x == IF\ns.ipt:5: CHATSTR y == IF\n");
}

// Scripts made of the tokens the rules look at, so that every rule and every
// interplay between them comes up many times.
std::string RandomScript(std::mt19937& rng)
{
    static const std::vector<std::string> tokens = {
        "CHATSTR", "chatstr", "ChAtStR",   "IF",       "if",       "IFELSE", "NOTIFY",
        "=",       "==",      "MSG",       "msg",      "LOCALMSG", " ",      " ",
        "  ",      "\t",      "\r",        "\n",       "\r\n",     "\0"s,    "x",
        "\"a\"",   "\xe9",    "CHATSTR =", "CHATSTR=", "S",        "MS",     "I"};
    std::uniform_int_distribution<std::size_t> pick(0, tokens.size() - 1);
    std::uniform_int_distribution<int> length(0, 100);
    std::string script;
    for (int n = length(rng); n > 0; --n)
        script += tokens[pick(rng)];
    return script;
}

// Every kernel set, chunk size and thread count (the fuzzer's own checks).
TEST(ScannerDifferential, AgreesWithThePlainReadingOfTheRules)
{
    std::mt19937 rng(20261222);
    std::size_t accepted = 0;
    for (int i = 0; i < 3000; ++i)
    {
        const std::string raw = RandomScript(rng);
        ASSERT_EQ(
            fuzzing::CheckScanner(reinterpret_cast<const std::uint8_t*>(raw.data()), raw.size()),
            "")
            << testing::PrintToString(raw);
        accepted += reference::Commands(raw).size();
    }
    // The generator must exercise acceptance, not only the skips.
    EXPECT_GT(accepted, 1000u);
}

// A script large enough for the threads and chunks ScanScript chooses on its
// own, against one chunk on one thread.
TEST(ScannerDifferential, ManyThreadsAgreeWithOne)
{
    std::mt19937 rng(7);
    std::string script;
    while (script.size() < (std::size_t{5} << 20))
        script += RandomScript(rng);
    const quorrin::NumberedListPrinter printer("s.ipt");
    const ScanCollected parallel = ScanCollect(script, printer);
    ASSERT_GT(quorrin::DefaultTuning(script.size()).threads, 0u);
    const quorrin::ScanTuning one{&quorrin::PortableKernelSet(), script.size(), 1};
    const ScanCollected single = ScanCollect(script, printer, one);
    EXPECT_GT(single.commands.size(), 10000u);
    ASSERT_EQ(parallel.commands.size(), single.commands.size());
    for (std::size_t i = 0; i < single.commands.size(); ++i)
    {
        ASSERT_EQ(parallel.commands[i].offset, single.commands[i].offset) << i;
        ASSERT_EQ(parallel.commands[i].length, single.commands[i].length) << i;
        ASSERT_EQ(parallel.commands[i].line, single.commands[i].line) << i;
        ASSERT_EQ(parallel.commands[i].lineStart, single.commands[i].lineStart) << i;
    }
    EXPECT_EQ(parallel.text, single.text);
}

// A chunk's entries are made on the thread that scanned it, in room taken
// before: where a script's entries need more than that room holds (long
// names, dense triggers), the rest is made as the chunk is delivered and
// every slot gets room for as much, so that later chunks are handed on
// whole, one piece each. The text stays the same.
TEST(ScannerRoom, EntriesThatOutgrowTheirRoomGetMore)
{
    const std::string script = TriggerLines(std::size_t{4} << 20);
    const quorrin::JsonListPrinter printer(script, std::string(120, 'n') + ".ipt");
    constexpr std::size_t kChunk = std::size_t{64} * 1024;
    const std::size_t chunks = (script.size() + kChunk - 1) / kChunk;
    const quorrin::ScanTuning asked{&quorrin::FastestKernelSet(), kChunk, 1};
    const ScanCollected roomy = ScanCollect(script, printer, asked);
    ASSERT_GT(roomy.text.size(), 4 * script.size());
    // One thread and nine slots: each slot may find its room short once.
    EXPECT_LE(roomy.pieces, chunks + 10);
    for (const std::size_t room : {roomy.text.size() / chunks / 2, std::size_t{1000}})
    {
        SCOPED_TRACE(room);
        const ScanCollected scan = ScanCollect(script, printer, {asked.kernels, kChunk, 1, room});
        EXPECT_TRUE(scan.text == roomy.text);
        if (room > 1000)
        {
            EXPECT_LE(scan.pieces, chunks + 10);
        }
        else
        {
            // Grown as far as it may, the room still holds a few entries.
            EXPECT_GE(scan.pieces, 2 * chunks);
        }
    }
}

// The kernel table offers each instruction set of this machine, the
// differential tests above run each of them, and the fastest is the one
// the scanner takes unless told otherwise.
TEST(ScanKernels, TheTableHoldsThisMachinesInstructionSetsFastestLast)
{
    std::vector<std::string> names;
    for (const quorrin::KernelSet* set : quorrin::KernelSetsHere())
        names.push_back(set->name);
#if defined(__x86_64__)
    std::vector<std::string> expected{"portable", "sse2"};
    if (__builtin_cpu_supports("avx2"))
        expected.push_back("avx2");
#elif defined(__aarch64__)
    const std::vector<std::string> expected{"portable", "neon"};
#else
    const std::vector<std::string> expected{"portable"};
#endif
    EXPECT_EQ(names, expected);
    EXPECT_EQ(quorrin::FastestKernelSet().name, expected.back());
    std::printf("kernel sets here: %s\n", testing::PrintToString(names).c_str());
}

} // namespace
