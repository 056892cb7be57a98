#include "TriggerScanner.h"

#include "ChunkPipeline.h"
#include "LineBreaks.h"
#include "ScanRules.h"
#include "ScanTuning.h"
#include "TestHooks.h"
#include "platform/Platform.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace quorrin
{

namespace
{

constexpr std::size_t kMiB = std::size_t{1024} * 1024;
// Small enough that a chunk and its marks stay in a core's own cache.
constexpr std::size_t kChunkBytes = std::size_t{256} * 1024;
// The span of one page table on x86-64 and ARM64 with 4 KiB pages.
constexpr std::size_t kRegionBytes = 2 * kMiB;
// Below this, starting threads costs more than it saves.
constexpr std::size_t kThreadsFrom = 2 * kMiB;
// More threads than this gain nothing here: the scan is then as fast as the
// memory, and a list is written by one thread anyway.
constexpr unsigned kMaxThreads = 8;
// A chunk prints the entries of the commands it finds unless one runs more
// than this past its end; that one is printed as it is delivered, in pieces,
// so that a command spanning many chunks is never held whole more than once.
constexpr std::size_t kPrintReach = 4096;
constexpr std::size_t kPieceBytes = std::size_t{64} * 1024;
// How far past a surveyed chunk the rules read: a keyword that starts in it,
// a line break after it, and the byte after an "=".
constexpr std::size_t kReadPast = 16;
// The raw bytes' pieces are a multiple of 3 bytes (ListPrinter::RawBody).
constexpr std::size_t kRawPieceBytes = kPieceBytes / 3 * 3;
// Entries not printed ahead go this many at most at a time.
constexpr std::size_t kPieceEntries = 1024;
// A chunk whose entries did not fit in its room has every slot given room
// for what they took and a quarter more, up to this many times the first.
constexpr std::size_t kMostRoomGrowth = 4;

// Where each pattern first stands in a chunk, and the chunk's line breaks.
struct alignas(64) ChunkSurvey
{
    NextPatterns first{kNoMatch, kNoMatch, kNoMatch};
    std::size_t lineBreaks = 0;
    std::size_t lastLineBreak = kNoMatch;
};

// What lies around a chunk: where each pattern first stands after it, and
// the lines before it.
struct ChunkLinks
{
    NextPatterns after{kNoMatch, kNoMatch, kNoMatch};
    LinesBefore linesBefore{0, 0};
};

std::size_t FirstOf(std::size_t here, std::size_t later)
{
    return here != kNoMatch ? here : later;
}

// The commands a chunk found, walking the rules from its own start, with
// their entries as far as they were printed ahead. Delivered, they are cut
// to those at or after the point where the walk through the earlier chunks
// resumes: the walk from there passes the same commands.
//
// All its room is taken on the calling thread, when it is made or between
// two uses, so that the threads scanning chunks never ask for memory; none
// for entries when the printer makes none. Each on cache lines of its own:
// threads filling neighbouring results would otherwise take the lines from
// each other at every command.
struct alignas(128) ChunkResult
{
    ChunkResult(std::size_t chunkBytes, std::size_t room) : textRoom(room)
    {
        commands.reserve(chunkBytes / 9 + 1);
        if (room == 0)
            return;
        text.reset(new char[room + kPrintSlack]);
        ends.reset(new std::size_t[chunkBytes / 9 + 1]);
    }

    // More room for the next chunk's entries, where memory gives it.
    void Grow(std::size_t room)
    {
        if (char* const more = new (std::nothrow) char[room + kPrintSlack])
        {
            text.reset(more);
            textRoom = room;
        }
    }

    std::vector<TriggerCommand> commands;
    std::size_t printed = 0; // the commands whose entries are in text
    bool overflowed = false; // some that were to be printed ahead did not fit
    std::size_t textRoom;
    std::unique_ptr<char[]> text;
    std::unique_ptr<std::size_t[]> ends; // where each printed entry ends in text
};

// One script's scan: the job the pipeline runs over its chunks.
class ScriptScan final : public ChunkJob
{
public:
    ScriptScan(std::string_view script, const ListPrinter& printer, TextSink& sink,
               const ScanTuning& tuning, CommandObserver* observer, WholeScriptCheck* whole,
               const ScriptArrival* arrival)
        : m_script(script),
          m_printer(printer),
          m_sink(sink),
          m_observer(observer),
          m_whole(whole),
          m_arrival(arrival),
          m_kernels(tuning.kernels->kernels),
          m_lines(printer.NeedsLines()),
          m_entries(printer.PrintsEntries()),
          m_chunkBytes(std::max<std::size_t>(tuning.chunkBytes, 1)),
          m_textRoom(tuning.textRoom),
          m_chunks((script.size() + m_chunkBytes - 1) / m_chunkBytes),
          m_threads(static_cast<unsigned>(
              std::clamp<std::size_t>(tuning.threads, 1, std::max<std::size_t>(m_chunks, 1)))),
          m_regionChunks(tuning.regionChunks > 0
                             ? tuning.regionChunks
                             : std::max<std::size_t>(1, kRegionBytes / m_chunkBytes)),
          m_wordsPerChunk((std::min(m_chunkBytes, script.size()) + 63) / 64),
          m_surveys(m_chunks),
          m_links(m_chunks)
    {
    }

    std::size_t Run()
    {
        if (m_chunks > 0)
        {
            const std::size_t regions = (m_chunks + m_regionChunks - 1) / m_regionChunks;
            if (m_entries)
            {
                m_pieceRoom = m_printer.EntryRoom(kPieceBytes + 1);
                m_piece.reset(new char[m_pieceRoom + kPrintSlack]);
                m_pieceEnds.reset(new std::size_t[kPieceEntries]);
                m_roomWanted = m_textRoom
                                   ? m_textRoom
                                   : m_printer.TextRoom(std::min(m_chunkBytes, m_script.size())) +
                                         kPrintReach;
                m_mostRoom = kMostRoomGrowth * m_roomWanted;
            }
            RunChunkPipeline(*this, {m_chunks, regions, m_threads});
        }
        if (!m_stopped)
        {
            const std::string footer = m_printer.Footer(m_delivered);
            if (!footer.empty())
                HandOn(footer);
        }
        return m_delivered;
    }

    void AddSlot() override
    {
        const std::size_t bytes = std::min(m_chunkBytes, m_script.size());
        m_results.emplace_back(bytes, m_entries ? m_roomWanted : 0);
    }

    void AddWorker() override
    {
        // Left as it comes: every word is written before it is read, by the
        // thread that owns it.
        std::unique_ptr<std::uint64_t[]> marks(new std::uint64_t[4 * m_wordsPerChunk]);
        m_scratch.push_back(std::move(marks));
    }

    // A region of chunks at a time. Each region's pages are mapped in at
    // once, by one thread: threads faulting them in chunk by chunk would
    // queue for the same page table. The survey is the first to read each
    // byte, so the only part that waits for a script still arriving (and
    // the few bytes after the region that the region's chunks read too).
    void Survey(std::size_t region) override
    {
        const std::size_t first = region * m_regionChunks;
        const std::size_t last = std::min(m_chunks, first + m_regionChunks);
        if (m_arrival)
            m_arrival->WaitFor(std::min(m_script.size(), ChunkEnd(last - 1) + kReadPast));
        // On one thread the pages come in as they are read, no slower.
        if (m_threads > 1)
            platform::AdviseReadSoon(m_script.data() + ChunkStart(first),
                                     ChunkEnd(last - 1) - ChunkStart(first));
        for (std::size_t chunk = first; chunk < last; ++chunk)
            SurveyChunk(chunk);
    }

    // As the regions surveyed from the first grow: what lies around each
    // chunk they cover, as far as it is known. The lines before a chunk are
    // known once every chunk before it is surveyed; where each pattern first
    // stands after it, once each has been seen in a surveyed chunk after it
    // (or no chunk is left after it).
    std::size_t Link(std::size_t surveyed) override
    {
        const std::size_t known = std::min(m_chunks, surveyed * m_regionChunks);
        for (; m_linesKnown < known; ++m_linesKnown)
        {
            const std::size_t chunk = m_linesKnown;
            m_links[chunk].linesBefore = m_lineCount;
            const ChunkSurvey& survey = m_surveys[chunk];
            m_lineCount.breaks += survey.lineBreaks;
            if (survey.lastLineBreak != kNoMatch)
                m_lineCount.lineStart = survey.lastLineBreak + 1;
            // One past each pattern's last chunk so far.
            if (survey.first.closing != kNoMatch)
                m_closingSeen = chunk + 1;
            if (survey.first.equals != kNoMatch)
                m_equalsSeen = chunk + 1;
            if (survey.first.message != kNoMatch)
                m_messageSeen = chunk + 1;
        }
        // While chunks are left to survey: those before the last one so far
        // holding each pattern.
        std::size_t linkable = known;
        if (known < m_chunks)
        {
            const std::size_t seen = std::min({m_closingSeen, m_equalsSeen, m_messageSeen});
            linkable = seen == 0 ? 0 : seen - 1;
        }
        if (linkable <= m_linked)
            return m_linked;
        NextPatterns after{kNoMatch, kNoMatch, kNoMatch};
        for (std::size_t chunk = known; chunk-- > m_linked;)
        {
            if (chunk < linkable)
                m_links[chunk].after = after;
            const NextPatterns& first = m_surveys[chunk].first;
            after = {FirstOf(first.closing, after.closing), FirstOf(first.equals, after.equals),
                     FirstOf(first.message, after.message)};
        }
        m_linked = linkable;
        return m_linked;
    }

    void Process(std::size_t chunk, std::size_t slot, unsigned worker) override
    {
        ChunkResult& result = m_results[slot];
        std::vector<TriggerCommand>& commands = result.commands;
        commands.clear();
        result.printed = 0;
        result.overflowed = false;
        const std::size_t from = ChunkStart(chunk);
        const std::size_t to = ChunkEnd(chunk);
        const NextPatterns& first = m_surveys[chunk].first;
        const ChunkLinks& links = m_links[chunk];
        // Without an IF, an "=" and an MSG somewhere ahead, nothing here is a command.
        if (!CommandsPossible({FirstOf(first.closing, links.after.closing),
                               FirstOf(first.equals, links.after.equals),
                               FirstOf(first.message, links.after.message)}))
            return;

        const std::size_t words = (to - from + 63) / 64;
        std::uint64_t* const marks = m_scratch[worker].get();
        const PatternMarks pattern{marks, marks + words, marks + 2 * words, marks + 3 * words};
        const char* const data = m_script.data();
        m_kernels.markPatterns(data, m_script.size(), from, to, pattern);
        FindCommands(m_script, from, to, pattern, links.after, commands);
        if (commands.empty())
            return;
        if (m_lines)
            m_kernels.numberLines(data, m_script.size(), from, links.linesBefore, commands.data(),
                                  commands.size());
        if (!m_entries)
            return;
        // Only the last command can run far past the chunk.
        const TriggerCommand& last = commands.back();
        const std::size_t ahead = commands.size() - (last.offset + last.length > to + kPrintReach);
        result.printed = m_printer.PrintEntries(m_script, commands.data(), ahead, result.text.get(),
                                                result.textRoom, result.ends.get());
        result.overflowed = result.printed < ahead;
    }

    // Hands a chunk's commands on, from where the walk resumes; the slot is
    // then free until it is given its next chunk.
    bool Deliver(std::size_t, std::size_t slot) override
    {
        ChunkResult& result = m_results[slot];
        m_handedOn = 0;
        const bool more = DeliverResult(result);
        m_stopped = !more;
        // A script whose entries take more room than the printer thought:
        // every slot gets more as it comes free.
        if (result.overflowed)
            m_roomWanted = std::min(m_mostRoom,
                                    std::max(m_roomWanted, m_handedOn + m_handedOn / 4));
        if (m_entries && result.textRoom < m_roomWanted)
            result.Grow(m_roomWanted);
        return more;
    }

private:
    std::size_t ChunkStart(std::size_t chunk) const { return chunk * m_chunkBytes; }
    std::size_t ChunkEnd(std::size_t chunk) const
    {
        return std::min(m_script.size(), ChunkStart(chunk) + m_chunkBytes);
    }

    void SurveyChunk(std::size_t chunk)
    {
        const char* const data = m_script.data();
        const std::size_t size = m_script.size();
        const std::size_t from = ChunkStart(chunk);
        const std::size_t to = ChunkEnd(chunk);
        ChunkSurvey& survey = m_surveys[chunk];
        survey.first.closing = m_kernels.findFirst("if", 2, data, size, from, to);
        const void* equals = std::memchr(data + from, '=', to - from);
        survey.first.equals = equals ? static_cast<std::size_t>(static_cast<const char*>(equals) -
                                                                data)
                                     : kNoMatch;
        survey.first.message = m_kernels.findFirst("msg", 3, data, size, from, to);
        if (m_lines)
        {
            survey.lineBreaks = m_kernels.countLineBreaks(data, size, from, to);
            survey.lastLineBreak = m_kernels.findLastLineBreak(data, size, from, to);
        }
    }

    bool DeliverResult(const ChunkResult& result)
    {
        const std::vector<TriggerCommand>& commands = result.commands;
        std::size_t first = 0;
        while (first < commands.size() && commands[first].offset < m_resumeAt)
            ++first;
        const std::size_t count = commands.size() - first;
        if (count == 0)
            return true;
        m_delivered += count;
        const TriggerCommand& last = commands.back();
        m_resumeAt = last.offset + last.length;
        if (m_observer)
            m_observer->Seen(commands.data() + first, count);
        if (!m_entries)
            return true;
        if (first < result.printed)
        {
            const std::size_t textFrom = first > 0 ? result.ends[first - 1] : 0;
            const std::size_t textTo = result.ends[result.printed - 1];
            if (textTo > textFrom && !HandOn({result.text.get() + textFrom, textTo - textFrom}))
                return false;
        }
        const std::size_t rest = std::max(first, result.printed);
        return DeliverUnprinted(commands.data() + rest, commands.size() - rest);
    }

    // The entries not printed ahead: as many at a time as the piece holds,
    // one too long for it in pieces of its own.
    bool DeliverUnprinted(const TriggerCommand* commands, std::size_t count)
    {
        for (std::size_t i = 0; i < count;)
        {
            const std::size_t printed = m_printer.PrintEntries(
                m_script, commands + i, std::min(count - i, kPieceEntries), m_piece.get(),
                m_pieceRoom, m_pieceEnds.get());
            if (printed == 0 ? !DeliverInPieces(commands[i])
                             : !HandOn({m_piece.get(), m_pieceEnds[printed - 1]}))
                return false;
            i += std::max<std::size_t>(printed, 1);
        }
        return true;
    }

    // Text made since the last check, once the script is still whole.
    bool HandOn(std::string_view text)
    {
        if ((m_whole && !m_whole->StillWhole()) || !m_sink.Text(text))
            return false;
        m_handedOn += text.size();
        testhooks::Reached(testhooks::kListHandedOn);
        return true;
    }

    // An entry too long for the piece.
    bool DeliverInPieces(const TriggerCommand& command)
    {
        char* const piece = m_piece.get();
        const bool raw = m_printer.GivesRawBytes(command);
        char* out = m_printer.Head(command, piece);
        for (std::size_t done = 0; done < command.length;)
        {
            // Never cut a CR LF pair.
            std::size_t take = std::min(kPieceBytes, command.length - done);
            if (take < command.length - done && m_script[command.offset + done + take - 1] == kCr)
                ++take;
            out = m_printer.Body(m_script, command.offset + done, take, out);
            done += take;
            if (done == command.length)
                out = raw ? m_printer.RawHead(command, out) : m_printer.Tail(command, out);
            if (!Flush(piece, out))
                return false;
            out = piece;
        }
        for (std::size_t done = 0; raw && done < command.length;)
        {
            const std::size_t take = std::min(kRawPieceBytes, command.length - done);
            out = m_printer.RawBody(m_script, command.offset + done, take, out);
            done += take;
            if (done == command.length)
                out = m_printer.Tail(command, out);
            if (!Flush(piece, out))
                return false;
            out = piece;
        }
        return true;
    }

    bool Flush(const char* piece, const char* end)
    {
        return end == piece || HandOn({piece, static_cast<std::size_t>(end - piece)});
    }

    const std::string_view m_script;
    const ListPrinter& m_printer;
    TextSink& m_sink;
    CommandObserver* const m_observer;
    WholeScriptCheck* const m_whole;
    const ScriptArrival* const m_arrival;
    const ScanKernels& m_kernels;
    const bool m_lines;
    const bool m_entries;
    const std::size_t m_chunkBytes;
    const std::size_t m_textRoom;
    const std::size_t m_chunks;
    const unsigned m_threads;
    const std::size_t m_regionChunks;
    const std::size_t m_wordsPerChunk;
    std::vector<ChunkSurvey> m_surveys;
    std::vector<ChunkLinks> m_links;
    std::deque<ChunkResult> m_results;                       // the pipeline's slots
    std::vector<std::unique_ptr<std::uint64_t[]>> m_scratch; // each thread's marks
    // For the entries made as they are delivered.
    std::size_t m_pieceRoom = 0;
    std::unique_ptr<char[]> m_piece;
    std::unique_ptr<std::size_t[]> m_pieceEnds;

    // Link's, on one thread at a time.
    std::size_t m_linesKnown = 0; // the chunks whose lines before are known
    LinesBefore m_lineCount{0, 0};
    std::size_t m_closingSeen = 0; // one past the last chunk with an IF so far
    std::size_t m_equalsSeen = 0;
    std::size_t m_messageSeen = 0;
    std::size_t m_linked = 0;

    // The calling thread's alone.
    std::size_t m_roomWanted = 0; // for each slot's entries
    std::size_t m_mostRoom = 0;
    std::size_t m_handedOn = 0; // the text of the chunk being delivered
    std::size_t m_resumeAt = 0;
    std::size_t m_delivered = 0;
    bool m_stopped = false;
};

} // namespace

ScanTuning DefaultTuning(std::size_t scriptSize)
{
    unsigned threads = 1;
    if (scriptSize >= kThreadsFrom)
        threads = std::clamp(platform::UsableProcessors(), 1u, kMaxThreads);
    return {&FastestKernelSet(), kChunkBytes, threads};
}

std::size_t ScanScriptTuned(std::string_view script, const ListPrinter& printer, TextSink& sink,
                            const ScanTuning& tuning, CommandObserver* observer,
                            WholeScriptCheck* whole, const ScriptArrival* arrival)
{
    return ScriptScan(script, printer, sink, tuning, observer, whole, arrival).Run();
}

std::size_t ScanScript(std::string_view script, const ListPrinter& printer, TextSink& sink,
                       WholeScriptCheck* whole, const ScriptArrival* arrival)
{
    return ScanScriptTuned(script, printer, sink, DefaultTuning(script.size()), nullptr, whole,
                           arrival);
}

} // namespace quorrin
