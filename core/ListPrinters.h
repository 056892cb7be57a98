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
        if (m_text.size() <= sizeof m_padded)
            std::memcpy(out, m_padded, sizeof m_padded);
        else
            std::memcpy(out, m_text.data(), m_text.size());
        return out + m_text.size();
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

// "SCRIPT:LINE: COMMAND" per line, the form compilers and grep -n use.
class NumberedListPrinter final : public EntryPrinter<NumberedListPrinter>
{
public:
    // Without named, the lines leave out "SCRIPT:".
    explicit NumberedListPrinter(std::string_view scriptName, bool named = true);
    NumberedListPrinter(const NumberedListPrinter&) = delete;
    NumberedListPrinter& operator=(const NumberedListPrinter&) = delete;

    bool NeedsLines() const final { return true; }
    std::size_t EntryRoom(std::size_t length) const final
    {
        return m_prefix.size() + kLineDigits + m_separator.size() + length + 1;
    }
    char* Head(const TriggerCommand& command, char* out) const final
    {
        out = m_prefix.CopyTo(out);
        out = std::to_chars(out, out + kLineDigits, command.line).ptr;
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
};

// No entries; one "SCRIPT:COUNT" line at the end.
class CountPrinter final : public EntryPrinter<CountPrinter>
{
public:
    // Without named, the line leaves out "SCRIPT:".
    explicit CountPrinter(std::string_view scriptName, bool named = true)
        : m_lead(named ? std::string(scriptName) + ':' : std::string())
    {
    }

    std::size_t EntryRoom(std::size_t) const final { return 0; }
    std::size_t TextRoom(std::size_t) const final { return 0; }
    char* Head(const TriggerCommand&, char* out) const final { return out; }
    char* Body(std::string_view, std::size_t, std::size_t, char* out) const final { return out; }
    char* Tail(const TriggerCommand&, char* out) const final { return out; }
    std::string Footer(std::size_t count) const final;

private:
    const std::string m_lead; // "SCRIPT:"
};

} // namespace quorrin

#endif
