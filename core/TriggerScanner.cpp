#include "TriggerScanner.h"

#include "LineBreaks.h"
#include "ScanSteps.h"
#include "platform/Platform.h"

#include <algorithm>
#include <charconv>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace quorrin
{

namespace
{

constexpr std::size_t kNone = ~std::size_t{0};
constexpr std::size_t kKeywordLength = 7;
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
// A chunk formats the commands it finds unless one runs more than this past
// its end; that one is formatted as it is delivered, in pieces, so that a
// command spanning many chunks is never held whole more than once.
constexpr std::size_t kFormatReach = 4096;
constexpr std::size_t kPieceBytes = std::size_t{64} * 1024;

bool IsLineBreak(char c)
{
    return c == kCr || c == kLf;
}

// The room a line may be written past its end: copies go a word at a time.
constexpr std::size_t kSlack = 16;
constexpr std::uint64_t kOnes = 0x0101010101010101ULL;

// Whether one of the first count (1 to 8) bytes of word, in memory order, is
// below 0x0E: a CR or an LF perhaps. A borrow only runs towards the more
// significant bytes, so what lies past count cannot be mistaken for one.
bool HasLowByte(std::uint64_t word, std::size_t count)
{
    std::uint64_t low = (word - kOnes * 0x0E) & ~word & (kOnes * 0x80);
    if (count < 8)
    {
        const std::uint64_t first = (std::uint64_t{1} << (8 * count)) - 1;
        low &= __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? first
                                                         : ~(~std::uint64_t{0} >> (8 * count));
    }
    return low != 0;
}

// Copies size bytes a word at a time; false when one of them may be a
// line break (the copy is then to be made again). Reads up to 7 bytes past
// the end (before readable) and writes as many past it.
bool CopyWords(const char* raw, std::size_t size, char* out)
{
    bool clean = true;
    for (std::size_t k = 0; k < size; k += 8)
    {
        std::uint64_t word;
        std::memcpy(&word, raw + k, 8);
        std::memcpy(out + k, &word, 8);
        clean &= !HasLowByte(word, std::min<std::size_t>(8, size - k));
    }
    return clean;
}

// Appends raw[0, size) with every line break made one space; returns the end.
// Bytes up to readable may be read; kSlack bytes past the text written.
char* CopyNormalized(const char* raw, std::size_t size, char* out, const char* readable)
{
    if (static_cast<std::size_t>(readable - raw) >= ((size + 7) & ~std::size_t{7}) &&
        CopyWords(raw, size, out))
        return out + size;
    const char* const end = raw + size;
    while (raw < end)
    {
        const char c = *raw++;
        if (!IsLineBreak(c))
        {
            *out++ = c;
            continue;
        }
        *out++ = ' ';
        if (c == kCr && raw < end && *raw == kLf)
            ++raw;
    }
    return out;
}

// "CHATSTR =" and "CHATSTR=" set the variable; "CHATSTR ==" compares it. A
// line break after the keyword is the space it stands for.
bool IsAssignment(const char* data, std::size_t size, std::size_t keyword)
{
    std::size_t at = keyword + kKeywordLength;
    if (at < size && (data[at] == ' ' || data[at] == kLf))
        ++at;
    else if (at < size && data[at] == kCr)
        at += at + 1 < size && data[at + 1] == kLf ? 2 : 1;
    return at < size && data[at] == '=' && (at + 1 == size || data[at + 1] != '=');
}

// The first mark at or after a position that only moves forward, in one
// chunk's marks; past them, the first place found by the later chunks. The
// answer for an earlier position stays right as long as it does not lie
// before the new one, so each chunk reads each set of marks once.
class NextMark
{
public:
    NextMark(const std::uint64_t* words, std::size_t count, std::size_t base, std::size_t later)
        : m_words(words),
          m_count(count),
          m_base(base),
          m_later(later)
    {
    }

    std::size_t From(std::size_t pos)
    {
        if (!m_known || (m_found != kNone && m_found < pos))
        {
            m_found = Search(pos);
            m_known = true;
        }
        return m_found;
    }

private:
    std::size_t Search(std::size_t pos) const
    {
        const std::size_t bit = pos - m_base;
        std::size_t w = bit / 64;
        if (w >= m_count)
            return m_later;
        std::uint64_t word = m_words[w] & (~std::uint64_t{0} << (bit % 64));
        while (word == 0)
        {
            if (++w == m_count)
                return m_later;
            word = m_words[w];
        }
        return m_base + w * 64 + static_cast<std::size_t>(__builtin_ctzll(word));
    }

    const std::uint64_t* m_words;
    std::size_t m_count;
    std::size_t m_base;
    std::size_t m_later;
    std::size_t m_found = kNone;
    bool m_known = false;
};

// Where each pattern first stands in a chunk, and the chunk's line breaks.
struct alignas(64) ChunkSurvey
{
    std::size_t firstIf = kNone;
    std::size_t firstEquals = kNone;
    std::size_t firstMsg = kNone;
    std::size_t lineBreaks = 0;
};

// What the chunks after a chunk hold: where each pattern first stands in
// them, and the lines before the chunk.
struct ChunkLinks
{
    std::size_t nextIf = kNone;
    std::size_t nextEquals = kNone;
    std::size_t nextMsg = kNone;
    std::size_t linesBefore = 0;
};

// The commands a chunk found, walking the rules from its own start, with
// their list text. Delivered, they are cut to those at or after the point
// where the walk through the earlier chunks resumes: the walk from there
// passes the same commands.
//
// All its room is taken when it is made, on the calling thread, so that the
// threads scanning chunks never ask for memory: commands are 9 bytes at the
// least and never overlap, which bounds their number, and the lines that do
// not fit the text's room are made as they are delivered.
// Each on cache lines of its own: threads filling neighbouring results would
// otherwise take the lines from each other at every command.
struct alignas(128) ChunkResult
{
    explicit ChunkResult(std::size_t chunkBytes)
        : maxCommands(chunkBytes / 9 + 1),
          textRoom(2 * chunkBytes + kFormatReach),
          text(new char[textRoom])
    {
        commands.reserve(maxCommands);
        textEnds.reserve(maxCommands);
    }

    std::size_t maxCommands;
    std::vector<TriggerCommand> commands;
    std::vector<std::size_t> textEnds; // where each formatted command's line ends in text
    std::size_t textRoom;
    std::unique_ptr<char[]> text;
    bool ready = false;
};

// A short text copied a word at a time from a copy with room after it, into
// room with kSlack bytes to spare; a long one as it is.
class ShortText
{
public:
    explicit ShortText(std::string_view text) : m_text(text)
    {
        if (!text.empty() && text.size() <= sizeof m_padded)
            std::memcpy(m_padded, text.data(), text.size());
    }

    char* CopyTo(char* out) const
    {
        if (m_text.size() <= sizeof m_padded)
            std::memcpy(out, m_padded, sizeof m_padded);
        else
            std::memcpy(out, m_text.data(), m_text.size());
        return out + m_text.size();
    }

private:
    std::string_view m_text;
    char m_padded[kSlack] = {};
};

// A worker's own room for one chunk's marks.
struct Scratch
{
    // Left as it comes: every word is written before it is read, by the
    // thread that owns it.
    explicit Scratch(std::size_t words) : marks(new std::uint64_t[4 * words]) {}
    std::unique_ptr<std::uint64_t[]> marks;
};

class Scan
{
public:
    Scan(std::string_view script, CommandSink& sink, const ScanOptions& options,
         const ScanTuning& tuning)
        : m_data(script.data()),
          m_size(script.size()),
          m_sink(sink),
          m_options(options),
          m_kernels(KernelsFor(tuning.path)),
          m_chunkBytes(std::max<std::size_t>(tuning.chunkBytes, 1)),
          m_chunks((m_size + m_chunkBytes - 1) / m_chunkBytes),
          m_threads(static_cast<unsigned>(
              std::clamp<std::size_t>(tuning.threads, 1, std::max<std::size_t>(m_chunks, 1)))),
          m_regionChunks(std::max<std::size_t>(1, kRegionBytes / m_chunkBytes)),
          m_regions((m_chunks + m_regionChunks - 1) / m_regionChunks),
          m_wordsPerChunk((std::min(m_chunkBytes, m_size) + 63) / 64),
          m_surveys(m_chunks),
          m_links(m_chunks),
          m_prefix(options.format ? options.format->prefix : std::string_view()),
          m_separator(options.format ? options.format->separator : std::string_view())
    {
    }

    std::size_t Run()
    {
        if (m_chunks == 0)
            return 0;
        // Everything the threads will use, taken now. Where memory is short,
        // fewer threads and results in flight do the same work. Results
        // enough to keep the helpers busy while the calling thread works on a
        // chunk of its own instead of delivering.
        const std::size_t wanted = std::min<std::size_t>(std::size_t{m_threads} + 8, m_chunks);
        const std::size_t resultBytes = std::min(m_chunkBytes, m_size);
        if (m_options.format)
            m_piece.reset(new char[LineRoom(kPieceBytes) + kSlack]);
        std::vector<std::unique_ptr<Scratch>> scratch;
        scratch.push_back(std::make_unique<Scratch>(m_wordsPerChunk));
        m_results.reserve(wanted);
        m_results.emplace_back(resultBytes);
        try
        {
            while (m_results.size() < wanted)
                m_results.emplace_back(resultBytes);
        }
        catch (const std::bad_alloc&)
        {
        }
        std::vector<std::thread> helpers;
        for (unsigned t = 1; t < std::min<std::size_t>(m_threads, m_results.size() + 1); ++t)
        {
            try
            {
                scratch.push_back(std::make_unique<Scratch>(m_wordsPerChunk));
                helpers.emplace_back([this, room = scratch.back().get()] { Help(*room); });
            }
            catch (const std::bad_alloc&)
            {
                break;
            }
            catch (const std::system_error&)
            {
                break; // no more threads to be had
            }
        }
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_go = true;
        }
        m_workAvailable.notify_all();
        Deliver(*scratch.front());
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_workAvailable.notify_all();
        for (std::thread& helper : helpers)
            helper.join();
        if (m_failure)
            std::rethrow_exception(m_failure);
        return m_delivered;
    }

private:
    using Lock = std::unique_lock<std::mutex>;

    std::size_t ChunkStart(std::size_t chunk) const { return chunk * m_chunkBytes; }
    std::size_t ChunkEnd(std::size_t chunk) const
    {
        return std::min(m_size, ChunkStart(chunk) + m_chunkBytes);
    }

    bool Numbered() const
    {
        return m_options.lines || (m_options.format && m_options.format->numbered);
    }

    // First pass, a region at a time in any order. Each region's pages are
    // mapped in at once, by one thread: threads faulting them in chunk by
    // chunk would queue for the same page table.
    void SurveyRegion(std::size_t region)
    {
        const std::size_t first = region * m_regionChunks;
        const std::size_t last = std::min(m_chunks, first + m_regionChunks);
        // On one thread the pages come in as they are read, no slower.
        if (m_threads > 1)
            platform::AdviseReadSoon(m_data + ChunkStart(first),
                                     ChunkEnd(last - 1) - ChunkStart(first));
        for (std::size_t chunk = first; chunk < last; ++chunk)
            Survey(chunk);
    }

    void Survey(std::size_t chunk)
    {
        const std::size_t from = ChunkStart(chunk);
        const std::size_t to = ChunkEnd(chunk);
        ChunkSurvey& survey = m_surveys[chunk];
        survey.firstIf = m_kernels.findFirst("if", 2, m_data, m_size, from, to);
        const void* equals = std::memchr(m_data + from, '=', to - from);
        survey.firstEquals = equals ? static_cast<std::size_t>(static_cast<const char*>(equals) -
                                                               m_data)
                                    : kNone;
        survey.firstMsg = m_kernels.findFirst("msg", 3, m_data, m_size, from, to);
        if (Numbered())
            survey.lineBreaks = m_kernels.countLineBreaks(m_data, m_size, from, to);
    }

    // Once every chunk is surveyed: what lies after each.
    void Link()
    {
        ChunkLinks after;
        for (std::size_t chunk = m_chunks; chunk-- > 0;)
        {
            m_links[chunk] = after;
            const ChunkSurvey& survey = m_surveys[chunk];
            after.nextIf = survey.firstIf != kNone ? survey.firstIf : after.nextIf;
            after.nextEquals = survey.firstEquals != kNone ? survey.firstEquals : after.nextEquals;
            after.nextMsg = survey.firstMsg != kNone ? survey.firstMsg : after.nextMsg;
        }
        std::size_t lines = 0;
        for (std::size_t chunk = 0; chunk < m_chunks; ++chunk)
        {
            m_links[chunk].linesBefore = lines;
            lines += m_surveys[chunk].lineBreaks;
        }
    }

    // Second pass: the chunk's commands, walking the rules from its start.
    void ScanChunk(std::size_t chunk, ChunkResult& result, Scratch& scratch)
    {
        result.commands.clear();
        result.textEnds.clear();
        const std::size_t from = ChunkStart(chunk);
        const std::size_t to = ChunkEnd(chunk);
        const ChunkSurvey& survey = m_surveys[chunk];
        const ChunkLinks& links = m_links[chunk];
        const auto here = [](std::size_t first, std::size_t later) {
            return first != kNone ? first : later;
        };
        const std::size_t ifFrom = here(survey.firstIf, links.nextIf);
        const std::size_t equalsFrom = here(survey.firstEquals, links.nextEquals);
        const std::size_t msgFrom = here(survey.firstMsg, links.nextMsg);
        // Without an IF, an "=" and an MSG somewhere ahead, nothing here is a command.
        if (ifFrom == kNone || equalsFrom == kNone || msgFrom == kNone)
            return;

        const std::size_t words = (to - from + 63) / 64;
        std::uint64_t* const marks = scratch.marks.get();
        const PatternMarks pattern{marks, marks + words, marks + 2 * words, marks + 3 * words};
        m_kernels.markPatterns(m_data, m_size, from, to, pattern);
        NextMark keyword(pattern.keyword, words, from, kNone);
        NextMark closing(pattern.closing, words, from, links.nextIf);
        NextMark equals(pattern.equals, words, from, links.nextEquals);
        NextMark message(pattern.message, words, from, links.nextMsg);

        std::size_t pos = from;
        while (pos < to)
        {
            const std::size_t at = keyword.From(pos);
            if (at == kNone)
                break;
            pos = at + kKeywordLength;
            if (IsAssignment(m_data, m_size, at))
                continue;
            // With no IF, "=" or MSG after this keyword there is none after
            // the later ones either.
            const std::size_t closeAt = closing.From(at);
            if (closeAt == kNone)
                break;
            const std::size_t equalsAt = equals.From(at);
            if (equalsAt == kNone)
                break;
            if (equalsAt < closeAt && (equalsAt + 1 >= m_size || m_data[equalsAt + 1] != '='))
                continue;
            const std::size_t msgAt = message.From(at);
            if (msgAt == kNone)
                break;
            if (msgAt < closeAt && m_data[msgAt - 1] != ' ' && !IsLineBreak(m_data[msgAt - 1]))
                continue;
            const std::size_t end = closeAt + 2;
            // Filled in place: a copy from the stack stalls on its halves.
            // Never more than reserved, so never an allocation here.
            TriggerCommand& command = result.commands.emplace_back();
            command.offset = at;
            command.length = end - at;
            pos = end;
        }
        if (Numbered())
            NumberLines(result, from, links.linesBefore);
        if (m_options.format)
            Format(result, to);
    }

    void NumberLines(ChunkResult& result, std::size_t from, std::size_t linesBefore) const
    {
        std::size_t line = 1 + linesBefore;
        std::size_t counted = from;
        for (TriggerCommand& command : result.commands)
        {
            line += m_kernels.countLineBreaks(m_data, m_size, counted, command.offset);
            counted = command.offset;
            command.line = line;
        }
    }

    // The upper bound of a list line's size, and the line itself.
    std::size_t LineRoom(std::size_t length) const
    {
        const ListFormat& format = *m_options.format;
        return format.prefix.size() + (format.numbered ? 24 + format.separator.size() : 0) +
               length + 1;
    }

    char* LineStart(const TriggerCommand& command, char* out) const
    {
        out = m_prefix.CopyTo(out);
        if (m_options.format->numbered)
        {
            out = std::to_chars(out, out + 24, command.line).ptr;
            out = m_separator.CopyTo(out);
        }
        return out;
    }

    // The lines of the commands, as far as they fit and the commands end
    // near the chunk; the others are made as they are delivered.
    void Format(ChunkResult& result, std::size_t to) const
    {
        char* const text = result.text.get();
        char* out = text;
        for (const TriggerCommand& command : result.commands)
        {
            const std::size_t used = static_cast<std::size_t>(out - text);
            if (command.offset + command.length > to + kFormatReach ||
                LineRoom(command.length) > result.textRoom - used)
                break;
            out = LineStart(command, out);
            out = CopyNormalized(m_data + command.offset, command.length, out, m_data + m_size);
            *out++ = '\n';
            result.textEnds.push_back(static_cast<std::size_t>(out - text));
        }
    }

    // A line not made ahead, in pieces.
    bool DeliverLine(const TriggerCommand& command)
    {
        char* const piece = m_piece.get();
        char* out = LineStart(command, piece);
        for (std::size_t done = 0; done < command.length;)
        {
            // Never cut a CR LF pair.
            std::size_t take = std::min(kPieceBytes, command.length - done);
            if (take < command.length - done && m_data[command.offset + done + take - 1] == kCr)
                ++take;
            out = CopyNormalized(m_data + command.offset + done, take, out, m_data + m_size);
            done += take;
            if (done == command.length)
                *out++ = '\n';
            if (!m_sink.Text({piece, static_cast<std::size_t>(out - piece)}))
                return false;
            out = piece;
        }
        return true;
    }

    // Hands a chunk's commands to the sink, from where the walk resumes.
    bool DeliverChunk(ChunkResult& result)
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
        if (!m_sink.Commands(commands.data() + first, count))
            return false;
        if (!m_options.format)
            return true;
        const std::vector<std::size_t>& ends = result.textEnds;
        const std::size_t formatted = ends.size();
        if (first < formatted)
        {
            const std::size_t textFrom = first > 0 ? ends[first - 1] : 0;
            if (!m_sink.Text({result.text.get() + textFrom, ends.back() - textFrom}))
                return false;
        }
        for (std::size_t i = std::max(first, formatted); i < commands.size(); ++i)
            if (!DeliverLine(commands[i]))
                return false;
        return true;
    }

    // One piece of work for this thread, with the lock held on entry and on
    // return; false when there is none now.
    bool DoWork(Lock& lock, Scratch& scratch)
    {
        if (!m_go)
            return false;
        if (m_surveyNext < m_regions)
        {
            const std::size_t region = m_surveyNext++;
            lock.unlock();
            SurveyRegion(region);
            lock.lock();
            if (++m_surveyed == m_regions)
            {
                Link();
                m_linked = true;
                m_workAvailable.notify_all();
                m_chunkDone.notify_all();
            }
            return true;
        }
        if (!m_linked || m_scanNext >= m_chunks || m_scanNext >= m_deliverNext + m_results.size())
            return false;
        const std::size_t chunk = m_scanNext++;
        ChunkResult& result = m_results[chunk % m_results.size()];
        lock.unlock();
        ScanChunk(chunk, result, scratch);
        lock.lock();
        result.ready = true;
        if (chunk == m_deliverNext)
            m_chunkDone.notify_one();
        return true;
    }

    // Stops every thread; the calling thread throws the first failure on.
    void Fail()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_failure)
            m_failure = std::current_exception();
        m_stop = true;
        m_workAvailable.notify_all();
        m_chunkDone.notify_all();
    }

    void Help(Scratch& scratch)
    {
        try
        {
            Lock lock(m_mutex);
            while (!m_stop && (m_linked ? m_scanNext < m_chunks : true))
                if (!DoWork(lock, scratch))
                    m_workAvailable.wait(lock);
        }
        catch (...)
        {
            Fail();
        }
    }

    // The calling thread delivers each chunk in order, and works on the
    // next ones while it waits.
    void Deliver(Scratch& scratch)
    {
        try
        {
            Lock lock(m_mutex);
            while (!m_stop && m_deliverNext < m_chunks)
            {
                ChunkResult& result = m_results[m_deliverNext % m_results.size()];
                if (m_linked && result.ready)
                {
                    lock.unlock();
                    const bool more = DeliverChunk(result);
                    lock.lock();
                    result.ready = false;
                    ++m_deliverNext;
                    m_stop = m_stop || !more;
                    // A slot for one more chunk.
                    m_workAvailable.notify_one();
                    continue;
                }
                if (!DoWork(lock, scratch))
                    m_chunkDone.wait(lock);
            }
        }
        catch (...)
        {
            Fail();
        }
    }

    const char* const m_data;
    const std::size_t m_size;
    CommandSink& m_sink;
    const ScanOptions& m_options;
    const ScanKernels& m_kernels;
    const std::size_t m_chunkBytes;
    const std::size_t m_chunks;
    const unsigned m_threads;
    const std::size_t m_regionChunks;
    const std::size_t m_regions;
    const std::size_t m_wordsPerChunk;
    std::vector<ChunkSurvey> m_surveys;
    std::vector<ChunkLinks> m_links;
    const ShortText m_prefix;
    const ShortText m_separator;
    std::vector<ChunkResult> m_results; // a ring: chunk i in m_results[i % size]
    std::unique_ptr<char[]> m_piece;    // for the lines made as they are delivered

    std::mutex m_mutex;
    std::condition_variable m_workAvailable; // the helpers wait here
    std::condition_variable m_chunkDone;     // the calling thread waits here
    // Set once every thread is started: making a thread's stack waits for
    // the pages being mapped in, so nothing is mapped in before.
    bool m_go = false;
    std::size_t m_surveyNext = 0;
    std::size_t m_surveyed = 0;
    bool m_linked = false;
    std::size_t m_scanNext = 0;
    std::size_t m_deliverNext = 0;
    bool m_stop = false;
    std::exception_ptr m_failure;

    // The calling thread's alone.
    std::size_t m_resumeAt = 0;
    std::size_t m_delivered = 0;
};

} // namespace

ScanTuning DefaultTuning(std::size_t scriptSize)
{
    unsigned threads = 1;
    if (scriptSize >= kThreadsFrom)
        threads = std::clamp(platform::UsableProcessors(), 1u, kMaxThreads);
    return {FastestVectorPath(), kChunkBytes, threads};
}

std::size_t ScanScript(std::string_view script, CommandSink& sink, const ScanOptions& options)
{
    const ScanTuning tuning = options.tuning ? *options.tuning : DefaultTuning(script.size());
    return Scan(script, sink, options, tuning).Run();
}

void AppendNormalized(std::string& out, std::string_view raw)
{
    const std::size_t start = out.size();
    out.resize(start + raw.size() + kSlack);
    char* const end = CopyNormalized(raw.data(), raw.size(), out.data() + start,
                                     raw.data() + raw.size());
    out.resize(static_cast<std::size_t>(end - out.data()));
}

} // namespace quorrin
