/*
 * Compares the scanner's results on one input with a plain byte-by-byte reading of the same rules
 * and returns the first difference as text, or an empty string when there is none. CheckScanner
 * copies the input into a heap block of its exact size and finds the reference's commands once. It
 * then checks the byte loops of each kernel set on a few ranges, whole scans under a list of
 * tunings and list forms, and scans of a script that arrives bit by bit. What varies is derived
 * from the input's bytes and not from chance, so the same input repeats the same choices.
 */
#include "ScannerCheck.h"

#include "CommandListText.h"
#include "LineBreaks.h"
#include "ListPrinters.h"
#include "ReferenceScanner.h"
#include "ScanCollector.h"
#include "ScanTuning.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

namespace fuzzing
{

namespace
{

// The plain searches use the kernels' own value for "not found", so the two results can be
// compared directly.
constexpr std::size_t kNone = quorrin::kNoMatch;

// Exactly these bytes on the heap and nothing after them (not even a NUL, as
// a std::string would have), so that AddressSanitizer sees a read past the
// end.
class ExactCopy
{
public:
    explicit ExactCopy(std::string_view bytes) : m_size(bytes.size()), m_bytes(new char[m_size])
    {
        // An empty view may hold a null pointer, which memcpy must not be given even for zero
        // bytes.
        if (m_size > 0)
            std::memcpy(m_bytes.get(), bytes.data(), m_size);
    }

    std::string_view View() const { return {m_bytes.get(), m_size}; }

private:
    // Must stay declared before m_bytes: members are initialized in this order, and the allocation
    // reads m_size.
    std::size_t m_size;
    std::unique_ptr<char[]> m_bytes;
};

// A script that comes into memory only as far as a scan has waited for it
// (ScriptArrival): the bytes not yet waited for read as other text, full of
// the rules' patterns, so that a scan that reads a byte before it waits for
// it lists something else.
class TrickleArrival final : public quorrin::ScriptArrival
{
public:
    // Keeps only a view of the real text, which must therefore outlive this object.
    explicit TrickleArrival(std::string_view real) : m_real(real), m_bytes(new char[real.size()])
    {
        static constexpr std::string_view kOther = "CHATSTR = MSG IF\r\n";
        // The filler is 18 bytes long and repeats, so byte 18 is a 'C' again.
        for (std::size_t i = 0; i < real.size(); ++i)
            m_bytes[i] = kOther[i % kOther.size()];
    }

    std::string_view View() const { return {m_bytes.get(), m_real.size()}; }

    // Makes the bytes of [0, end) real before it returns. An end past the text is cut to the
    // text's size.
    void WaitFor(std::size_t end) const override
    {
        // Several scanning threads may wait at once, and the copy and m_arrived have to change
        // together.
        const std::lock_guard<std::mutex> lock(m_mutex);
        end = std::min(end, m_real.size());
        // Copies only what is new: with 6 bytes arrived, WaitFor(10) copies four and a later
        // WaitFor(8) none. Bytes that have arrived are not written again, so a thread may read
        // them without the lock while another waits for more.
        if (end > m_arrived)
            std::memcpy(m_bytes.get() + m_arrived, m_real.data() + m_arrived, end - m_arrived);
        m_arrived = std::max(m_arrived, end);
    }

private:
    std::string_view m_real;
    std::unique_ptr<char[]> m_bytes;
    mutable std::mutex m_mutex;
    // The bytes before this offset are the real ones. It starts at 0, so even the first byte has
    // to be waited for, and it never goes down.
    mutable std::size_t m_arrived = 0;
};

// Only text is folded, so upper must already be in upper case.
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

// Needs at <= text.size(), or the subtraction wraps round. A pattern cut off by the end of the
// text does not match.
bool PatternAt(std::string_view text, std::size_t at, std::string_view upper)
{
    return text.size() - at >= upper.size() &&
           reference::Upper(std::string(text.substr(at, upper.size()))) == upper;
}

// Where each pattern starts, found the plain way.
struct PlainMatches
{
    // Pushes one entry per byte, so an offset is also the index. Matches are sought in the whole
    // text: one that starts inside a range and ends beyond it still belongs to that range.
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

// CR LF counts once, at its LF, and a lone CR counts itself, also as the last byte. In "a\r\nb\rc"
// the breaks end at offsets 2 and 4. The next byte is looked at even when it lies outside the
// range being counted, so a range that ends between CR and LF does not count that break.
bool PlainBreakEnd(std::string_view text, std::size_t at)
{
    return text[at] == '\n' ||
           (text[at] == '\r' && (at + 1 == text.size() || text[at + 1] != '\n'));
}

struct PlainBreaks
{
    std::size_t count;
    // kNone when count is 0; otherwise the next line starts one byte after it.
    std::size_t last;
};

// The breaks ending in [from, to), and the last of them.
PlainBreaks PlainLineBreaks(std::string_view text, std::size_t from, std::size_t to)
{
    PlainBreaks breaks{0, kNone};
    for (std::size_t at = from; at < to; ++at)
        if (PlainBreakEnd(text, at))
        {
            ++breaks.count;
            breaks.last = at;
        }
    return breaks;
}

std::string At(std::size_t i, const std::string& what)
{
    return "command " + std::to_string(i) + ": " + what;
}

// Each byte loop of one kernel set on [from, to), against a plain loop.
std::string CheckKernels(const quorrin::KernelSet& set, std::string_view text,
                         const PlainMatches& plain, std::size_t from, std::size_t to)
{
    const quorrin::ScanKernels& kernels = set.kernels;
    const std::string where = std::string(set.name) + " on [" + std::to_string(from) + ", " +
                              std::to_string(to) + "): ";
    // Rounds up to whole 64-bit words: 65 bytes need two.
    const std::size_t words = (to - from + 63) / 64;
    // One block holds four arrays of marks, one after the other, and a last word that must stay 0.
    // A write past the fourth array shows up there.
    std::vector<std::uint64_t> marks(4 * words + 1, 0);
    const quorrin::PatternMarks pattern{marks.data(), marks.data() + words,
                                        marks.data() + 2 * words, marks.data() + 3 * words};
    kernels.markPatterns(text.data(), text.size(), from, to, pattern);
    // Goes through all bits of the words, also those past the range. For [10, 75), which is 65
    // bytes, bits 65 to 127 must be clear.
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

    // The letters are given in lower case, but a match in either case counts, since the plain
    // matches fold the text. A match has to start inside the range and may end after it.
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
    const PlainBreaks expected = PlainLineBreaks(text, from, to);
    if (kernels.countLineBreaks(text.data(), text.size(), from, to) != expected.count)
        return where + "the line breaks are miscounted";
    if (kernels.findLastLineBreak(text.data(), text.size(), from, to) != expected.last)
        return where + "the last line break is not found";

    // Places a few bytes apart, at every alignment, as if commands stood there.
    std::vector<quorrin::TriggerCommand> places;
    // The step is taken after the push and grows from 2 to 40 before it falls back to 1, so the
    // places are from, from + 2, from + 5, from + 9 and so on. Line numbers start at 1, so a place
    // whose line is left at 0 is noticed.
    for (std::size_t at = from; at < to; at += 1 + places.size() % 40)
        places.push_back({at, 1, 0, 0});
    const PlainBreaks before = PlainLineBreaks(text, 0, from);
    // The kernel starts in mid-text, so it is told how many breaks end before from and where the
    // line that from stands on begins.
    kernels.numberLines(text.data(), text.size(), from,
                        {before.count, before.last == kNone ? 0 : before.last + 1}, places.data(),
                        places.size());
    for (const quorrin::TriggerCommand& place : places)
    {
        const PlainBreaks before = PlainLineBreaks(text, 0, place.offset);
        if (place.line != before.count + 1 ||
            place.lineStart != (before.last == kNone ? 0 : before.last + 1))
            return where + "the line at " + std::to_string(place.offset) + " is wrong";
    }
    return {};
}

// The values up to Json index the table of printers in CheckScan, so the two orders must stay the
// same.
enum class Form
{
    Plain,
    Numbered,
    Column,
    Count,
    Json, // against the same text scanned whole on one thread
};

// The list text the reference's commands make in a form.
std::string ExpectedList(std::string_view text, const std::vector<reference::Command>& expected,
                         Form form)
{
    std::string list;
    // Count makes its line even when there are no commands: "s.ipt:0".
    if (form == Form::Count)
        return "s.ipt:" + std::to_string(expected.size()) + "\n";
    if (form == Form::Json)
    {
        // This expectation comes from the scanner itself, so it shows only that tuning does not
        // change the text. The commands behind it are compared with the reference in CheckScan.
        const quorrin::JsonListPrinter printer(text, "s.ipt");
        quorrin::ScanTuning whole = quorrin::DefaultTuning(text.size());
        // An empty text still gets a chunk size of 1.
        whole.chunkBytes = std::max<std::size_t>(text.size(), 1);
        whole.threads = 1;
        return ScanCollect(text, printer, whole).text;
    }
    for (const reference::Command& command : expected)
    {
        list += form == Form::Plain ? quorrin::kCommandPrefix
                                    : "s.ipt:" + std::to_string(command.line) + ':';
        if (form == Form::Column)
        {
            const PlainBreaks before = PlainLineBreaks(text, 0, command.rawOffset);
            const std::size_t lineStart = before.last == kNone ? 0 : before.last + 1;
            // Columns count bytes from 1: offset 7 on a line that starts at 4 is column 4.
            list += std::to_string(command.rawOffset - lineStart + 1) + ':';
        }
        if (form != Form::Plain)
            list += ' ';
        list += command.text;
        list += '\n';
    }
    return list;
}

// One whole scan as tuned, against the plain reading of the rules; with
// failCheck, once more with that check of the script failing.
std::string CheckScan(std::string_view text, const std::vector<reference::Command>& expected,
                      const quorrin::ScanTuning& tuning, Form form, std::size_t failCheck)
{
    const quorrin::PlainListPrinter plainPrinter;
    const quorrin::NumberedListPrinter numberedPrinter("s.ipt");
    const quorrin::NumberedListPrinter columnPrinter("s.ipt", {true, true});
    const quorrin::CountPrinter countPrinter("s.ipt");
    const quorrin::JsonListPrinter jsonPrinter(text, "s.ipt");
    const quorrin::ListPrinter* const printers[] = {&plainPrinter, &numberedPrinter, &columnPrinter,
                                                    &countPrinter, &jsonPrinter};
    const quorrin::ListPrinter& printer = *printers[static_cast<int>(form)];
    const ScanCollected scan = ScanCollect(text, printer, tuning);
    const std::string where = std::string(tuning.kernels->name) + ", chunks of " +
                              std::to_string(tuning.chunkBytes) + ", " +
                              std::to_string(tuning.threads) + " threads, room " +
                              std::to_string(tuning.textRoom) + ": ";
    const std::vector<quorrin::TriggerCommand>& commands = scan.commands;
    // Has to come before the loop, which uses the same index for both lists.
    if (commands.size() != expected.size() || scan.count != expected.size())
        return where + std::to_string(commands.size()) + " commands found, the reference finds " +
               std::to_string(expected.size());

    std::size_t end = 0;
    for (std::size_t i = 0; i < commands.size(); ++i)
    {
        const quorrin::TriggerCommand& command = commands[i];
        // A command may start exactly where the one before it ended, but not earlier.
        if (command.offset < end)
            return where + At(i, "starts before the end of the one before it");
        // The offset is checked first so that the subtraction cannot wrap, and comparing the
        // length with what is left avoids a sum that could overflow. Without this check, substr
        // below would throw for an offset past the end.
        if (command.offset > text.size() || command.length > text.size() - command.offset)
            return where + At(i, "runs past the end of the text");
        end = command.offset + command.length;
        const std::string_view raw = text.substr(command.offset, command.length);
        if (command.offset != expected[i].rawOffset)
            return where + At(i, "at offset " + std::to_string(command.offset) +
                                     ", the reference at " + std::to_string(expected[i].rawOffset));
        if (reference::Normalized(std::string(raw)) != expected[i].text)
            return where + At(i, "its text differs from the reference's");
        if (!StartsWithKeyword(raw))
            return where + At(i, "does not start with CHATSTR");
        if (!EndsWithIf(raw))
            return where + At(i, "does not end with IF");
        // The line fields are compared only for printers that ask for them; for the others nothing
        // is expected of them.
        if (!printer.NeedsLines())
            continue;
        if (command.line != expected[i].line)
            return where +
                   At(i, "on line " + std::to_string(command.line) +
                             ", its keyword stands on line " + std::to_string(expected[i].line));
        const PlainBreaks before = PlainLineBreaks(text, 0, command.offset);
        if (command.lineStart != (before.last == kNone ? 0 : before.last + 1))
            return where + At(i, "its line starts at " + std::to_string(command.lineStart));
    }
    // The commands may all be right and their text still be joined wrongly, for instance when
    // chunks finish out of order.
    if (scan.text != ExpectedList(text, expected, form))
        return where + "the list text differs from the commands' lines";
    // The script is checked after each piece of text is made and before it
    // is handed on, and only then.
    if (scan.unchecked || scan.checkedAt.size() != scan.pieces)
        return where + std::to_string(scan.pieces) + " pieces of text handed on after " +
               std::to_string(scan.checkedAt.size()) + " checks";
    // Checks are numbered from 1, so 0 stands for no failing check.
    if (failCheck == 0)
        return {};
    // A script found no longer whole: nothing more after the text handed
    // on before that check.
    const ScanCollected cut = ScanCollect(text, printer, tuning, failCheck);
    // checkedAt holds how much text had been handed on at each check. With {0, 40, 95} and the
    // third check failing, exactly the first 95 bytes may appear. If the scan makes fewer checks
    // than failCheck, none fails and the whole list is expected.
    const std::size_t before = failCheck <= scan.checkedAt.size() ? scan.checkedAt[failCheck - 1]
                                                                  : scan.text.size();
    if (cut.text != scan.text.substr(0, before))
        return where + "check " + std::to_string(failCheck) +
               " failed: " + std::to_string(cut.text.size()) + " bytes handed on, not the " +
               std::to_string(before) + " before it";
    // The failing check counts too: when check 3 of 5 fails there must be three checks. With only
    // two checks in the full scan, two are expected.
    if (cut.checkedAt.size() != std::min(failCheck, scan.checkedAt.size()))
        return where + "checked on after check " + std::to_string(failCheck) + " failed";
    return {};
}

// The same scan of a script that arrives as it is waited for: the same list.
std::string CheckArrivingScan(std::string_view text, const quorrin::ScanTuning& tuning)
{
    class Gathered : public quorrin::TextSink
    {
    public:
        bool Text(std::string_view piece) override
        {
            text += piece;
            return true;
        }
        std::string text;
    };
    const quorrin::NumberedListPrinter printer("s.ipt");
    // Made anew for each scan, since bytes that have arrived stay and would hide a missing wait in
    // a later scan.
    const TrickleArrival arrival(text);
    Gathered sink;
    // The scan is given the view that is still filling, not text. The list carries line numbers,
    // so counting lines too early would also change it.
    const std::size_t count = quorrin::ScanScriptTuned(arrival.View(), printer, sink, tuning,
                                                       nullptr, nullptr, &arrival);
    const ScanCollected whole = ScanCollect(text, printer, tuning);
    if (count != whole.count || sink.text != whole.text)
        return "chunks of " + std::to_string(tuning.chunkBytes) + ", regions of " +
               std::to_string(tuning.regionChunks) +
               " chunks: a script arriving as it is waited for lists differently";
    return {};
}

} // namespace

std::string CheckScanner(const std::uint8_t* data, std::size_t size, bool everyTuning)
{
    const ExactCopy raw(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::string_view text = raw.View();
    // The expected commands do not depend on tuning, so one reading serves all the runs.
    const std::vector<reference::Command> expected = reference::Commands(std::string(text));

    // One chunk, chunks of sizes that cut keywords, line breaks and the
    // marks' words apart, and several threads, so that results arrive out of
    // order and the ring of results wraps.
    const Form forms[] = {Form::Plain, Form::Numbered};
    // With 1, a CR and its LF are always in different chunks. With 6, no chunk can hold the seven
    // letters of CHATSTR. 64 is the number of bytes one word of marks covers.
    const std::size_t chunkSizes[] = {1, 6, 64};
    struct Run
    {
        quorrin::ScanTuning tuning;
        Form form;
        std::size_t failCheck = 0;
    };
    // A simple hash of the size and the bytes. It may overflow, which for an unsigned type just
    // wraps round.
    std::size_t pick = size;
    for (std::size_t i = 0; i < size; ++i)
        pick = pick * 31 + data[i];
    // Which check fails, where one does.
    const std::size_t failCheck = 1 + pick % 5;
    std::vector<Run> runs;
    const std::vector<const quorrin::KernelSet*>& sets = quorrin::KernelSetsHere();
    for (const quorrin::KernelSet* set : sets)
    {
        // The whole input as one chunk on one thread. The reduced selection below recognizes this
        // run by its chunk size and thread count.
        runs.push_back({{set, size, 1}, Form::Numbered});
        for (std::size_t chunkBytes : chunkSizes)
            for (Form form : forms)
                runs.push_back({{set, chunkBytes, 1}, form});
        runs.push_back({{set, 6, 1}, Form::Count});
        runs.push_back({{set, 6, 1}, Form::Column});
        runs.push_back({{set, 1, 1}, Form::Json});
        // Too little room for a chunk's entries: made as they are
        // delivered, while the room grows.
        runs.push_back({{set, 64, 1, 1}, Form::Json});
    }
    const quorrin::KernelSet* const fastest = &quorrin::FastestKernelSet();
    runs.push_back({{fastest, 5, 3}, Form::Numbered});
    runs.push_back({{fastest, 7, 3}, Form::Json});
    runs.push_back({{fastest, 64, 3, 40}, Form::Column});
    runs.push_back({{fastest, 6, 1}, Form::Plain, failCheck});
    runs.push_back({{fastest, 64, 3, 30}, Form::Json, failCheck});
    runs.push_back({{fastest, 6, 1}, Form::Count, 1});
    // Regions of a chunk or two: chunks linked and processed while later
    // regions are still surveyed.
    runs.push_back({{fastest, 48, 3, 0, 1}, Form::Numbered});
    runs.push_back({{fastest, 6, 1, 0, 2}, Form::Column});
    runs.push_back({{fastest, 16, 1, 0, 2}, Form::Json});
    if (!everyTuning)
    {
        // Every set on one chunk, and one of the others, chosen by the
        // input so that a finding replays the same way.
        std::vector<Run> chosen;
        // For some sizes this takes more than one run per set: a 6-byte input also matches the
        // runs with 6-byte chunks on one thread.
        for (const Run& run : runs)
            if (run.tuning.chunkBytes == size && run.tuning.threads == 1)
                chosen.push_back(run);
        // Drawn from the full list, so it may repeat a run that is already chosen.
        chosen.push_back(runs[pick % runs.size()]);
        runs = std::move(chosen);
    }

    // Made once for the whole text and shared by the checks of all sets and ranges.
    const PlainMatches plain(text);
    // The ranges are the whole text, a middle part and a single byte: for 100 bytes [0, 100), [33,
    // 80) and [50, 51). An empty input makes all three empty, and they are skipped. The kernels
    // are checked before the scans, so a wrong byte loop is reported under its own name and range.
    for (const quorrin::KernelSet* set : sets)
        for (const auto& [from, to] : {std::pair<std::size_t, std::size_t>{0, size},
                                       {size / 3, size - size / 5},
                                       {size / 2, std::min(size, size / 2 + 1)}})
            if (from < to)
                if (std::string failure = CheckKernels(*set, text, plain, from, to);
                    !failure.empty())
                    return failure;
    for (const Run& run : runs)
        if (std::string failure = CheckScan(text, expected, run.tuning, run.form, run.failCheck);
            !failure.empty())
            return failure;
    // The first tuning uses three threads and regions of four chunks, the second one thread and
    // regions of one. Without everyTuning only the second runs.
    const quorrin::ScanTuning arriving[] = {{fastest, 32, 3, 0, 4}, {fastest, 4, 1, 0, 1}};
    for (const quorrin::ScanTuning& tuning : arriving)
        if (everyTuning || tuning.threads == 1)
            if (std::string failure = CheckArrivingScan(text, tuning); !failure.empty())
                return failure;
    return {};
}

} // namespace fuzzing
