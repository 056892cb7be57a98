// The forms that tools read: --column's lines against the plain reading of
// the rules, and --json's lines read by a real JSON parser (Python's), each
// object held against the same reading and every text against Python's own
// decoding of the bytes, on scripts with tabs, bytes that are no UTF-8 (in
// commands and in a file's name), a command longer than the pieces it is
// printed in, a script of many chunks, and the fuzzer's corpus.
#include "ReferenceScanner.h"
#include "RunProgram.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace fs = std::filesystem;

namespace
{

// Reads the program's JSON Lines (argv[2]) beside what each line must say
// (argv[1]: "C NAME LINE COLUMN TEXT RAW" per command, "S NAME COUNT" per
// script, bytes in hex; with argv[3] "counts", the S lines alone).
constexpr char kChecker[] = R"(
import base64, json, sys
expected = [line.split() for line in open(sys.argv[1])]
counts = len(sys.argv) > 3
if counts:
    expected = [e for e in expected if e[0] == 'S']
lines = open(sys.argv[2], 'rb').read().split(b'\n')
assert lines[-1] == b'', 'the last line does not end'
lines = lines[:-1]
assert len(lines) == len(expected), '%d lines for %d' % (len(lines), len(expected))
def text_and_bytes(o, key, text, raw):
    assert o[key] == text.decode('utf-8', 'replace'), (key, o[key], text)
    try:
        raw.decode('utf-8')
        assert key + '_bytes' not in o, key + '_bytes given for UTF-8'
    except UnicodeDecodeError:
        assert base64.b64decode(o[key + '_bytes'], validate=True) == raw, key + '_bytes differ'

for number, (e, line) in enumerate(zip(expected, lines)):
    o = json.loads(line.decode('utf-8'))
    where = 'line %d: %s' % (number + 1, line[:100])
    try:
        assert isinstance(o, dict)
        if e[0] == 'S':
            assert set(o) - {'file_bytes'} == {'file', 'count'}, o
            assert o['count'] == int(e[2])
        else:
            assert set(o) - {'file_bytes', 'command_bytes'} == {'file', 'line', 'column', 'command'}
            assert (o['line'], o['column']) == (int(e[2]), int(e[3])), o
            text_and_bytes(o, 'command', bytes.fromhex(e[4]), bytes.fromhex(e[5]))
        name = bytes.fromhex(e[1])
        text_and_bytes(o, 'file', name, name)
    except (AssertionError, KeyError, ValueError) as error:
        sys.exit('%s: %s' % (where, repr(error)[-300:]))
)";

std::string Python()
{
    for (const char* candidate : {"/usr/bin/python3", "/bin/python3"})
        if (::access(candidate, X_OK) == 0)
            return candidate;
    return "";
}

std::string Hex(const std::string& bytes)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string hex = bytes.empty() ? "-" : "";
    for (const unsigned char c : bytes)
    {
        hex += kDigits[c >> 4];
        hex += kDigits[c & 15];
    }
    return hex;
}

// A command as the rules find it, and where its keyword stands.
struct Expected
{
    std::size_t line;
    std::size_t column;
    std::string text; // with line breaks made spaces
    std::string raw;  // as the script has it
};

std::vector<Expected> ExpectedCommands(const std::string& script)
{
    std::vector<std::size_t> rawAt;
    reference::Normalized(script, &rawAt);
    std::vector<Expected> expected;
    for (const reference::Command& command : reference::Commands(script))
    {
        std::size_t lineStart = command.rawOffset;
        while (lineStart > 0 && script[lineStart - 1] != '\n' && script[lineStart - 1] != '\r')
            --lineStart;
        const std::size_t rawEnd = rawAt[command.offset + command.text.size()];
        expected.push_back({command.line, command.rawOffset - lineStart + 1, command.text,
                            script.substr(command.rawOffset, rawEnd - command.rawOffset)});
    }
    return expected;
}

class ToolForms : public testing::Test
{
protected:
    void SetUp() override
    {
        Add("tabs.ipt", "ON OUTCHAT {\n\t\tCHATSTR \"a\" == IF { LOCALMSG }\r\n"
                        "\t  { \"b\" SAY } chatstr\t\"\\\"b\\\\\" ==\rIF { LOCALMSG }\n}\n");
        Add("bytes.ipt",
            "CHATSTR \"caf\xe9 \xe2\x82 \xc0\xaf \xed\xa0\x80 \xf0\x9f\x98\x80\" == IF "
            "{ LOCALMSG }\n  CHATSTR \"\x01\x7f\xe2\x82\xac\" == IF { LOCALMSG }\n");
        Add("caf\xe9.ipt", "CHATSTR \"name\" == IF { LOCALMSG }\n");
        // Longer than a piece, its multi-byte characters and bytes that are
        // no UTF-8 across the pieces' ends.
        std::string body;
        while (body.size() < 200000)
            body += "\xe2\x82\xac\xe9 \r\n\xf0\x9f\x98\x80x";
        Add("long.ipt", "; long\nCHATSTR \"" + body + "\" == IF { LOCALMSG }\n");
        for (const char* folder : {"corpus", "regressions"})
            for (const fs::directory_entry& entry :
                 fs::directory_iterator(fs::path(QUORRIN_FUZZ_DIR) / folder))
                m_scripts.push_back(
                    {entry.path().string(), ExpectedCommands(ReadBytes(entry.path().string()))});
        // Many chunks, on several threads; too many commands for the plain
        // reading of the rules, whose work grows with their square.
        std::string many;
        std::vector<Expected> listed;
        for (std::size_t i = 0; many.size() < (std::size_t{2} << 20); ++i)
        {
            const std::string command = "CHATSTR \"w" + std::to_string(i) + (i % 7 ? "" : "\xe9") +
                                        "\" == IF";
            many += "\t" + command + " { LOCALMSG }\r\n";
            listed.push_back({i + 1, 2, command, command});
        }
        m_scripts.push_back({m_dir.Write("many.ipt", many), listed});
    }

    void Add(const std::string& name, const std::string& bytes)
    {
        m_scripts.push_back({m_dir.Write(name, bytes), ExpectedCommands(bytes)});
    }

    std::vector<std::string> Paths() const
    {
        std::vector<std::string> paths;
        for (const auto& script : m_scripts)
            paths.push_back(script.first);
        return paths;
    }

    TempDir m_dir;
    std::vector<std::pair<std::string, std::vector<Expected>>> m_scripts; // path, commands
};

TEST_F(ToolForms, ColumnLinesNameWhereEachKeywordStands)
{
    std::vector<std::string> args = {"--column"};
    for (const std::string& path : Paths())
        args.push_back(path);
    std::string expected;
    for (const auto& [path, commands] : m_scripts)
        for (const Expected& command : commands)
            expected += path + ':' + std::to_string(command.line) + ':' +
                        std::to_string(command.column) + ": " + command.text + '\n';
    const ProgramResult r = RunProgram(CommandsProgram(), args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(r.out == expected) << "the --column lines differ from the rules' commands";

    args.insert(args.begin(), "--no-filename");
    const ProgramResult bare = RunProgram(CommandsProgram(), args);
    EXPECT_EQ(bare.out.rfind("2:3: CHATSTR \"a\" == IF\n3:16: chatstr\t\"\\\"b\\\\\" == IF\n", 0),
              0u)
        << bare.out.substr(0, 200);
}

TEST_F(ToolForms, JsonLinesParseAndCarryEveryByte)
{
    const std::string python = Python();
    if (python.empty())
        GTEST_SKIP() << "no Python to parse the JSON with";
    std::string expected;
    for (const auto& [path, commands] : m_scripts)
    {
        for (const Expected& command : commands)
            expected += "C " + Hex(path) + ' ' + std::to_string(command.line) + ' ' +
                        std::to_string(command.column) + ' ' + Hex(command.text) + ' ' +
                        Hex(command.raw) + '\n';
        expected += "S " + Hex(path) + ' ' + std::to_string(commands.size()) + '\n';
    }
    const std::string expectedFile = m_dir.Write("expected.txt", expected);
    const std::string checker = m_dir.Write("check.py", kChecker);
    for (const bool counts : {false, true})
    {
        SCOPED_TRACE(counts ? "--json -c" : "--json");
        std::vector<std::string> args = {"--json"};
        if (counts)
            args.push_back("-c");
        for (const std::string& path : Paths())
            args.push_back(path);
        const ProgramResult r = RunProgram(CommandsProgram(), args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        const std::string output = m_dir.Write("out.jsonl", r.out);
        std::vector<std::string> check = {checker, expectedFile, output};
        if (counts)
            check.push_back("counts");
        const ProgramResult parsed = RunProgram(python, check);
        EXPECT_EQ(parsed.exitCode, 0) << parsed.err;
    }
}

} // namespace
