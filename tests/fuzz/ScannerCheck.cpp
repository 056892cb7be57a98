#include "ScannerCheck.h"

#include "CommandListText.h"
#include "ReferenceScanner.h"
#include "ScanCollector.h"
#include "ScanSteps.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace fuzzing
{

namespace
{

constexpr std::size_t kNone = ~std::size_t{0};

// Exactly these bytes on the heap and nothing after them (not even a NUL, as
// a std::string would have), so that AddressSanitizer sees a read past the
// end.
class ExactCopy
{
public:
    explicit ExactCopy(std::string_view bytes) : m_size(bytes.size()), m_bytes(new char[m_size])
    {
        if (m_size > 0)
            std::memcpy(m_bytes.get(), bytes.data(), m_size);
    }

    std::string_view View() const { return {m_bytes.get(), m_size}; }

private:
    std::size_t m_size;
    std::unique_ptr<char[]> m_bytes;
};

bool FoldedEqual(std::string_view text, std::string_view upper)
{
    return reference::Upper(std::string(text)) == upper;
}

bool StartsWithKeyword(std::string_view command)
{
    return command.size() >= 7 && FoldedEqual(command.substr(0, 7), "CHATSTR");
}

bool EndsWithIf(std::string_view command)
{
    return command.size() >= 2 && FoldedEqual(command.substr(command.size() - 2), "IF");
}

bool PatternAt(std::string_view text, std::size_t at, std::string_view upper)
{
    return text.size() - at >= upper.size() &&
           reference::Upper(std::string(text.substr(at, upper.size()))) == upper;
}

// Where each pattern starts, found the plain way.
struct PlainMatches
{
    explicit PlainMatches(std::string_view text)
    {
        for (std::size_t at = 0; at < text.size(); ++at)
        {
            keyword.push_back(PatternAt(text, at, "CHATSTR"));
            closing.push_back(PatternAt(text, at, "IF"));
            message.push_back(PatternAt(text, at, "MSG"));
        }
    }
    std::vector<bool> keyword, closing, message;
};

std::size_t PlainLineBreaks(std::string_view text, std::size_t from, std::size_t to)
{
    std::size_t count = 0;
    for (std::size_t at = from; at < to; ++at)
        count += text[at] == '\n' ||
                 (text[at] == '\r' && (at + 1 == text.size() || text[at + 1] != '\n'));
    return count;
}

std::string At(std::size_t i, const std::string& what)
{
    return "command " + std::to_string(i) + ": " + what;
}

// Each byte loop of one vector path on [from, to), against a plain loop.
std::string CheckKernels(quorrin::VectorPath path, std::string_view text, const PlainMatches& plain,
                         std::size_t from, std::size_t to)
{
    const quorrin::ScanKernels& kernels = quorrin::KernelsFor(path);
    const std::string where = std::string(quorrin::VectorPathName(path)) + " on [" +
                              std::to_string(from) + ", " + std::to_string(to) + "): ";
    const std::size_t words = (to - from + 63) / 64;
    std::vector<std::uint64_t> marks(4 * words + 1, 0);
    const quorrin::PatternMarks pattern{marks.data(), marks.data() + words,
                                        marks.data() + 2 * words, marks.data() + 3 * words};
    kernels.markPatterns(text.data(), text.size(), from, to, pattern);
    for (std::size_t i = 0; i < 64 * words; ++i)
    {
        const std::size_t at = from + i;
        const auto marked = [&](const std::uint64_t* set) { return (set[i / 64] >> (i % 64)) & 1; };
        const bool inRange = at < to;
        if (marked(pattern.keyword) != (inRange && plain.keyword[at]) ||
            marked(pattern.closing) != (inRange && plain.closing[at]) ||
            marked(pattern.equals) != (inRange && text[at] == '=') ||
            marked(pattern.message) != (inRange && plain.message[at]))
            return where + "the marks at " + std::to_string(at) + " are wrong";
    }
    if (marks.back() != 0)
        return where + "the marks run past their words";

    const std::pair<const char*, const std::vector<bool>*> searches[] = {
        {"if", &plain.closing}, {"msg", &plain.message}, {"chatstr", &plain.keyword}};
    for (const auto& [letters, matches] : searches)
    {
        std::size_t expected = kNone;
        for (std::size_t at = from; at < to && expected == kNone; ++at)
            expected = (*matches)[at] ? at : kNone;
        const std::size_t found = kernels.findFirst(letters, std::strlen(letters), text.data(),
                                                    text.size(), from, to);
        if (found != expected)
        {
            std::string failure = where;
            failure += "first ";
            failure += letters;
            failure += " at " + std::to_string(found) + ", not " + std::to_string(expected);
            return failure;
        }
    }
    if (kernels.countLineBreaks(text.data(), text.size(), from, to) !=
        PlainLineBreaks(text, from, to))
        return where + "the line breaks are miscounted";
    return {};
}

// One whole scan as tuned, against the plain reading of the rules.
std::string CheckScan(std::string_view text, const std::vector<reference::Command>& expected,
                      const quorrin::ScanTuning& tuning, const quorrin::ListFormat& format)
{
    quorrin::ScanOptions options;
    options.lines = true;
    options.format = &format;
    options.tuning = &tuning;
    const ScanCollected scan = ScanCollect(text, options);
    const std::string where = std::string(quorrin::VectorPathName(tuning.path)) + ", chunks of " +
                              std::to_string(tuning.chunkBytes) + ", " +
                              std::to_string(tuning.threads) + " threads: ";
    const std::vector<quorrin::TriggerCommand>& commands = scan.commands;
    if (commands.size() != expected.size() || scan.count != expected.size())
        return where + std::to_string(commands.size()) + " commands found, the reference finds " +
               std::to_string(expected.size());

    std::string list;
    std::size_t end = 0;
    for (std::size_t i = 0; i < commands.size(); ++i)
    {
        const quorrin::TriggerCommand& command = commands[i];
        if (command.offset < end)
            return where + At(i, "starts before the end of the one before it");
        if (command.offset > text.size() || command.length > text.size() - command.offset)
            return where + At(i, "runs past the end of the text");
        end = command.offset + command.length;
        const std::string_view raw = text.substr(command.offset, command.length);
        if (command.offset != expected[i].rawOffset)
            return where + At(i, "at offset " + std::to_string(command.offset) +
                                     ", the reference at " + std::to_string(expected[i].rawOffset));
        std::string normalized;
        quorrin::AppendNormalized(normalized, raw);
        if (normalized != expected[i].text)
            return where + At(i, "its text differs from the reference's");
        if (!StartsWithKeyword(raw))
            return where + At(i, "does not start with CHATSTR");
        if (!EndsWithIf(raw))
            return where + At(i, "does not end with IF");
        if (command.line != expected[i].line)
            return where +
                   At(i, "on line " + std::to_string(command.line) +
                             ", its keyword stands on line " + std::to_string(expected[i].line));
        list += format.prefix;
        if (format.numbered)
        {
            list += std::to_string(expected[i].line);
            list += format.separator;
        }
        list += expected[i].text;
        list += '\n';
    }
    if (scan.text != list)
        return where + "the list text differs from the commands' lines";
    return {};
}

} // namespace

std::string CheckScanner(const std::uint8_t* data, std::size_t size, bool everyTuning)
{
    const ExactCopy raw(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::string_view text = raw.View();
    const std::vector<reference::Command> expected = reference::Commands(std::string(text));

    // One chunk, chunks of sizes that cut keywords, line breaks and the
    // marks' words apart, and several threads, so that results arrive out of
    // order and the ring of results wraps.
    const quorrin::ListFormat numbered{"s.ipt:", true, ": "};
    const quorrin::ListFormat* const formats[] = {&quorrin::kCommandLineFormat, &numbered};
    const std::size_t chunkSizes[] = {1, 6, 64};
    struct Run
    {
        quorrin::ScanTuning tuning;
        const quorrin::ListFormat* format;
    };
    std::vector<Run> runs;
    std::vector<quorrin::VectorPath> paths;
    for (quorrin::VectorPath path : quorrin::kAllVectorPaths)
        if (quorrin::VectorPathSupported(path))
            paths.push_back(path);
    for (quorrin::VectorPath path : paths)
    {
        runs.push_back({{path, size, 1}, &numbered});
        for (std::size_t chunkBytes : chunkSizes)
            for (const quorrin::ListFormat* format : formats)
                runs.push_back({{path, chunkBytes, 1}, format});
    }
    runs.push_back({{quorrin::FastestVectorPath(), 5, 3}, &numbered});
    if (!everyTuning)
    {
        // Every path on one chunk, and one of the others, chosen by the
        // input so that a finding replays the same way.
        std::size_t pick = size;
        for (std::size_t i = 0; i < size; ++i)
            pick = pick * 31 + data[i];
        std::vector<Run> chosen;
        for (const Run& run : runs)
            if (run.tuning.chunkBytes == size && run.tuning.threads == 1)
                chosen.push_back(run);
        chosen.push_back(runs[pick % runs.size()]);
        runs = std::move(chosen);
    }

    const PlainMatches plain(text);
    for (quorrin::VectorPath path : paths)
        for (const auto& [from, to] : {std::pair<std::size_t, std::size_t>{0, size},
                                       {size / 3, size - size / 5},
                                       {size / 2, std::min(size, size / 2 + 1)}})
            if (from < to)
                if (std::string failure = CheckKernels(path, text, plain, from, to);
                    !failure.empty())
                    return failure;
    for (const Run& run : runs)
        if (std::string failure = CheckScan(text, expected, run.tuning, *run.format);
            !failure.empty())
            return failure;
    return {};
}

} // namespace fuzzing
