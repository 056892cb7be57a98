// The forms of a command list's text. Each command's text in an entry is
// its bytes as the script has them, with each line break one space.
//
// The parts of an entry are defined here, so that a chunk's entries are made
// without a call per part (EntryPrinter).
#ifndef QUORRIN_CORE_LISTPRINTERS_H
#define QUORRIN_CORE_LISTPRINTERS_H

#include "ListPrinter.h"

#include <charconv>
#include <cstring>
#include <string>
#include <string_view>

namespace quorrin
{

// A short text copied a word at a time, from a copy with room after it.
class ShortText
{
public:
    explicit ShortText(std::string_view text);
    // Writes the text at out, which has kPrintSlack bytes of room after it.
    char* CopyTo(char* out) const
    {
        const std::size_t size = m_text.size();
        if (size <= sizeof m_padded)
            std::memcpy(out, m_padded, sizeof m_padded);
        else if (size <= 2 * sizeof m_padded)
        {
            // A path's usual length: two copies that overlap, no call.
            std::memcpy(out, m_text.data(), sizeof m_padded);
            std::memcpy(out + size - sizeof m_padded, m_text.data() + size - sizeof m_padded,
                        sizeof m_padded);
        }

        else
            std::memcpy(out, m_text.data(), size);
        return out + size;
    }
    std::size_t size() const { return m_text.size(); }

private:
    std::string_view m_text;
    char m_padded[kPrintSlack] = {};
};

// Writes raw[0, size) at out with each line break made one space; returns
// the end. Bytes up to readable may be read, and kPrintSlack bytes past the
// end may be written.
char* CopyNormalized(const char* raw, std::size_t size, char* out, const char* readable);

// An entry's body: the command's bytes with each line break one space.
inline char* NormalizedBody(std::string_view script, std::size_t from, std::size_t size, char* out)
{
    return CopyNormalized(script.data() + from, size, out, script.data() + script.size());
}

// "COMMAND>> " and the command's text, per line: the window's log and the
// saved list.
class PlainListPrinter final : public EntryPrinter<PlainListPrinter>
{
public:
    PlainListPrinter();

    std::size_t EntryRoom(std::size_t length) const final { return m_prefix.size() + length + 1; }
    char* Head(const TriggerCommand&, char* out) const final { return m_prefix.CopyTo(out); }
    char* Body(std::string_view script, std::size_t from, std::size_t size, char* out) const final
    {
        return NormalizedBody(script, from, size, out);
    }
    char* Tail(const TriggerCommand&, char* out) const final
    {
        *out = '\n';
        return out + 1;
    }

private:
    const ShortText m_prefix;
};

// How a numbered line begins.
struct NumberedForm
{
    bool named = true;   // with "SCRIPT:" first
    bool column = false; // with ":COLUMN" after the line: the keyword's, in bytes from 1
};

// "SCRIPT:LINE: COMMAND" per line, the form compilers and grep -n use, or
// "SCRIPT:LINE:COLUMN: COMMAND" (grep --column, editors' quickfix lists).
class NumberedListPrinter final : public EntryPrinter<NumberedListPrinter>
{
public:
    explicit NumberedListPrinter(std::string_view scriptName, NumberedForm form = {});
    NumberedListPrinter(const NumberedListPrinter&) = delete;
    NumberedListPrinter& operator=(const NumberedListPrinter&) = delete;

    bool NeedsLines() const final { return true; }
    std::size_t EntryRoom(std::size_t length) const final
    {
        return m_prefix.size() + 2 * kLineDigits + m_separator.size() + length + 2;
    }
    char* Head(const TriggerCommand& command, char* out) const final
    {
        out = m_prefix.CopyTo(out);
        out = std::to_chars(out, out + kLineDigits, command.line).ptr;
        if (m_column)
        {
            *out++ = ':';
            out = std::to_chars(out, out + kLineDigits, command.offset - command.lineStart + 1).ptr;
        }
        return m_separator.CopyTo(out);
    }
    char* Body(std::string_view script, std::size_t from, std::size_t size, char* out) const final
    {
        return NormalizedBody(script, from, size, out);
    }
    char* Tail(const TriggerCommand&, char* out) const final
    {
        *out = '\n';
        return out + 1;
    }

private:
    // The most digits a line number takes, with room to spare.
    static constexpr std::size_t kLineDigits = 24;

    const std::string m_prefixText; // "SCRIPT:"
    const ShortText m_prefix;
    const ShortText m_separator;
    const bool m_column;
};

// No entries; one line at the end: "SCRIPT:COUNT", or {"file":…,"count":…}
// in the JSON form.
class CountPrinter final : public EntryPrinter<CountPrinter>
{
public:
    // Without named, the line leaves out "SCRIPT:".
    explicit CountPrinter(std::string_view scriptName, bool named = true);
    static CountPrinter Json(std::string_view scriptName);

    bool PrintsEntries() const final { return false; }
    std::size_t EntryRoom(std::size_t) const final { return 0; }
    char* Head(const TriggerCommand&, char* out) const final { return out; }
    char* Body(std::string_view, std::size_t, std::size_t, char* out) const final { return out; }
    char* Tail(const TriggerCommand&, char* out) const final { return out; }
    std::string Footer(std::size_t count) const final;

private:
    CountPrinter(std::string lead, std::string end);

    const std::string m_lead; // before the count
    const std::string m_end;  // after it
};

// JSON Lines: per command {"file":…,"line":…,"column":…,"command":…}, the
// command's text as in the other forms; where the command's bytes are no
// UTF-8 also "command_bytes", those bytes as the script has them (line
// breaks too) in base64, and likewise "file_bytes" for the file's name; at
// the end {"file":…,"count":…} as CountPrinter::Json's. The script's bytes
// come with it: what an entry holds depends on them.
class JsonListPrinter final : public ListPrinter
{
public:
    JsonListPrinter(std::string_view script, std::string_view scriptName);
    JsonListPrinter(const JsonListPrinter&) = delete;
    JsonListPrinter& operator=(const JsonListPrinter&) = delete;

    bool NeedsLines() const final { return true; }
    std::size_t EntryRoom(std::size_t length) const final;
    std::size_t PrintEntries(std::string_view script, const TriggerCommand* commands,
                             std::size_t count, char* out, std::size_t room,
                             std::size_t* ends) const final;
    char* Head(const TriggerCommand& command, char* out) const final;
    char* Body(std::string_view script, std::size_t from, std::size_t size, char* out) const final;
    char* Tail(const TriggerCommand& command, char* out) const final;
    bool GivesRawBytes(const TriggerCommand& command) const final;
    char* RawHead(const TriggerCommand& command, char* out) const final;
    char* RawBody(std::string_view script, std::size_t from, std::size_t size,
                  char* out) const final;
    std::string Footer(std::size_t count) const final;

private:
    static constexpr std::size_t kDigits = 24;

    const std::string_view m_script;
    const std::string m_file; // {"file":"…" and its bytes where need be
    const std::string m_lead; // m_file and the line's key: each entry's start
    const ShortText m_leadText;
};

} // namespace quorrin

#endif
