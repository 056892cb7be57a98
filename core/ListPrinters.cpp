#include "ListPrinters.h"

#include "CommandListText.h"
#include "JsonText.h"
#include "LineBreaks.h"
#include "Utf8.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

namespace quorrin
{

namespace
{

constexpr std::uint64_t kOnes = 0x0101010101010101ULL;

static_assert(kPrintSlack >= kJsonSlack, "JSON text copies words into the printers' room");

// Whether one of the first count (1 to 8) bytes of word, in memory order, is
// below 0x0E: a CR or an LF perhaps. A borrow only runs towards the more
// significant bytes, so what lies past count cannot be mistaken for one.
bool HasLowByte(std::uint64_t word, std::size_t count)
{
    // A byte below 0x0E wraps and sets its high bit (0x0D - 0x0E is 0xFF), while ~word drops bytes
    // that had it set already. A tab passes for a break too, which costs only the slower copy.
    std::uint64_t low = (word - kOnes * 0x0E) & ~word & (kOnes * 0x80);
    if (count < 8)
    {
        // Keeps the first count bytes in memory order: for 3, the low 24 bits on little endian,
        // the high 24 otherwise. A count of 8 must not get here, as a shift by 64 is undefined.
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
        // Only bytes of the command count: with size 10, the second word is copied whole but just
        // 2 of its bytes are tested.
        clean &= !HasLowByte(word, std::min<std::size_t>(8, size - k));
    }
    return clean;
}

} // namespace

ShortText::ShortText(std::string_view text) : m_text(text)
{
    // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
    if (!text.empty() && text.size() <= sizeof m_padded)
        std::memcpy(m_padded, text.data(), text.size());
}

char* CopyNormalized(const char* raw, std::size_t size, char* out, const char* readable)
{
    // Whole words are read, so a size of 10 needs 16 readable bytes. When a low byte turns up, out
    // has not moved and the loop below writes over the copy from its start.
    if (static_cast<std::size_t>(readable - raw) >= ((size + 7) & ~std::size_t{7}) &&
        CopyWords(raw, size, out))
        return out + size;
    const char* const end = raw + size;
    while (raw < end)
    {
        // The pair is looked for only before end, so a piece cut between CR and LF would give two
        // spaces instead of one.
        const std::size_t lineBreak = LineBreakLength(raw, end);
        *out++ = lineBreak ? ' ' : *raw;
        raw += lineBreak ? lineBreak : 1;
    }
    return out;
}

PlainListPrinter::PlainListPrinter() : m_prefix(kCommandPrefix) {}

// Members are initialized in the order they are declared, so m_prefixText has to be declared
// before m_prefix, which is made from it.
NumberedListPrinter::NumberedListPrinter(std::string_view scriptName, NumberedForm form)
    : m_prefixText(form.named ? std::string(scriptName) + ':' : std::string()),
      m_prefix(m_prefixText),
      m_separator(": "),
      m_column(form.column)
{
}

namespace
{

constexpr std::string_view kLineKey = ",\"line\":";
constexpr std::string_view kColumnKey = ",\"column\":";
constexpr std::string_view kCommandKey = ",\"command\":\"";
constexpr std::string_view kRawKey = "\",\"command_bytes\":\"";
constexpr std::string_view kEnd = "\"}\n";

// Leaves the object open for the members that follow: {"file":"a.sh" for a UTF-8 name, with
// file_bytes added for any other.
std::string FileMembers(std::string_view scriptName)
{
    return "{\"file\":" + JsonString(scriptName) + JsonBytesMember("file", scriptName);
}

constexpr std::string_view kCountKey = ",\"count\":";
constexpr std::string_view kCountEnd = "}\n";

char* Put(std::string_view text, char* out)
{
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
}

} // namespace

JsonListPrinter::JsonListPrinter(std::string_view script, std::string_view scriptName)
    : m_script(script),
      m_file(FileMembers(scriptName)),
      m_lead(m_file + std::string(kLineKey)),
      m_leadText(m_lead)
{
}

std::size_t JsonListPrinter::EntryRoom(std::size_t length) const
{
    // The worst case, with every byte escaped and the base64 counted whether or not it is needed:
    // 10 bytes take 60 + 16 on top of the fixed parts.
    return m_file.size() + kLineKey.size() + kColumnKey.size() + 2 * kDigits + kCommandKey.size() +
           kJsonBytesPerByte * length + kRawKey.size() + Base64Size(length) + kEnd.size();
}

std::size_t JsonListPrinter::PrintEntries(std::string_view script, const TriggerCommand* commands,
                                          std::size_t count, char* out, std::size_t room,
                                          std::size_t* ends) const
{
    char* at = out;
    std::size_t i = 0;
    for (; i < count; ++i)
    {
        const TriggerCommand& command = commands[i];
        const std::size_t left = room - static_cast<std::size_t>(at - out);
        const std::size_t end = command.offset + command.length;
        bool raw = false;
        if (EntryRoom(command.length) <= left)
        {
            // Whether the bytes are UTF-8 is learnt on the way.
            at = JsonStringText(script, command.offset, end, true, Head(command, at), &raw);
        }
        else
        {
            // Near the end of the room: the entry's own size.
            raw = GivesRawBytes(command);
            // A plain command of 100 bytes needs 100 here against 600 + 136 in the first test, so
            // entries go on fitting near the end of the room. EntryRoom(0) stands for the fixed
            // parts.
            if (EntryRoom(0) + JsonStringTextSize(script, command.offset, end, true) +
                    (raw ? Base64Size(command.length) : 0) >
                left)
                break;
            at = Body(script, command.offset, command.length, Head(command, at));
        }
        if (raw)
            at = RawBody(script, command.offset, command.length, RawHead(command, at));
        at = Tail(command, at);
        ends[i] = static_cast<std::size_t>(at - out);
    }
    return i;
}

char* JsonListPrinter::Head(const TriggerCommand& command, char* out) const
{
    out = m_leadText.CopyTo(out);
    out = std::to_chars(out, out + kDigits, command.line).ptr;
    out = Put(kColumnKey, out);
    out = std::to_chars(out, out + kDigits, command.offset - command.lineStart + 1).ptr;
    return Put(kCommandKey, out);
}

char* JsonListPrinter::Body(std::string_view script, std::size_t from, std::size_t size,
                            char* out) const
{
    // The whole script is passed, not just the piece, so that a UTF-8 sequence cut by the piece's
    // end can be read to its last byte.
    return JsonStringText(script, from, from + size, true, out);
}

char* JsonListPrinter::Tail(const TriggerCommand&, char* out) const
{
    return Put(kEnd, out);
}

bool JsonListPrinter::GivesRawBytes(const TriggerCommand& command) const
{
    // Looks in the script given at construction, so the command's offset must refer to that same
    // text.
    return !IsUtf8(m_script.substr(command.offset, command.length));
}

char* JsonListPrinter::RawHead(const TriggerCommand&, char* out) const
{
    return Put(kRawKey, out);
}

char* JsonListPrinter::RawBody(std::string_view script, std::size_t from, std::size_t size,
                               char* out) const
{
    return Base64(script.substr(from, size), out);
}

std::string JsonListPrinter::Footer(std::size_t count) const
{
    return m_file + std::string(kCountKey) + std::to_string(count) + std::string(kCountEnd);
}

CountPrinter::CountPrinter(std::string_view scriptName, bool named)
    : CountPrinter(named ? std::string(scriptName) + ':' : std::string(), std::string("\n"))
{
}

CountPrinter::CountPrinter(std::string lead, std::string end)
    : m_lead(std::move(lead)),
      m_end(std::move(end))
{
}

// Gives the same line as JsonListPrinter::Footer for the same name and count.
CountPrinter CountPrinter::Json(std::string_view scriptName)
{
    return CountPrinter(FileMembers(scriptName) + std::string(kCountKey), std::string(kCountEnd));
}

std::string CountPrinter::Footer(std::size_t count) const
{
    return m_lead + std::to_string(count) + m_end;
}

} // namespace quorrin
