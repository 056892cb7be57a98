// One form of a command list's text: the entry that stands for each command,
// and the text that ends the list. The scanner has each chunk's entries made
// on the thread that found them, so a printer is used from several threads
// at once and changes nothing of its own while it prints. A printer that
// names the script takes the name when it is made.
//
// A new form is one class: derive it from EntryPrinter<Form> and give it
// EntryRoom, Head, Body and Tail (and NeedsLines or Footer when it needs
// them). Each entry is Head, then Body over the command's bytes, then Tail.
#ifndef QUORRIN_CORE_LISTPRINTER_H
#define QUORRIN_CORE_LISTPRINTER_H

#include "TriggerCommand.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace quorrin
{

// The room a printer may write past the end of what it writes: short texts
// are copied a word at a time.
inline constexpr std::size_t kPrintSlack = 16;

class ListPrinter
{
public:
    static constexpr std::size_t kDenseCommandBytes = 48;

    virtual ~ListPrinter() = default;

    // Whether the commands it is given need their line and lineStart.
    virtual bool NeedsLines() const { return false; }

    // False for a form that is its footer alone: no entries are asked for.
    virtual bool PrintsEntries() const { return true; }

    // The most bytes one entry takes, for a command of `length` bytes.
    virtual std::size_t EntryRoom(std::size_t length) const = 0;

    // The room for the entries of the commands in `bytes` of script that
    // is nearly always enough: their text as long as the bytes, and an
    // entry's own text for one command in every kDenseCommandBytes, as
    // scripts full of chat triggers have them. Entries past it are made as
    // they are delivered, on the calling thread alone, and the room grows.
    virtual std::size_t TextRoom(std::size_t bytes) const
    {
        return bytes + bytes / kDenseCommandBytes * EntryRoom(0);
    }

    // Writes the entries of commands[0, count) to out, in order, as long as
    // the next one fits in room bytes (out has kPrintSlack more); ends[i] is
    // where entry i ends. Returns the number of entries written.
    virtual std::size_t PrintEntries(std::string_view script, const TriggerCommand* commands,
                                     std::size_t count, char* out, std::size_t room,
                                     std::size_t* ends) const = 0;

    // The parts of an entry, for one made in pieces: Head, then Body for each
    // piece of the command's bytes, script[from, from + size), in order (a
    // piece never ends between the CR and the LF of a pair), then Tail. Each
    // writes at out and returns the end; out has the room of EntryRoom for
    // what is written, and kPrintSlack more.
    virtual char* Head(const TriggerCommand& command, char* out) const = 0;
    virtual char* Body(std::string_view script, std::size_t from, std::size_t size,
                       char* out) const = 0;
    virtual char* Tail(const TriggerCommand& command, char* out) const = 0;

    // A form may follow an entry's body with the command's bytes once more,
    // as they are, in a form of its own (JSON: in base64 where they are no
    // UTF-8). When it does for a command, an entry made in pieces is Head,
    // Body over the pieces, RawHead, RawBody over the command's bytes in
    // pieces whose sizes are multiples of 3 but for the last, then Tail;
    // EntryRoom counts all of it.
    virtual bool GivesRawBytes(const TriggerCommand& command) const
    {
        static_cast<void>(command);
        return false;
    }
    virtual char* RawHead(const TriggerCommand& command, char* out) const
    {
        static_cast<void>(command);
        return out;
    }
    virtual char* RawBody(std::string_view script, std::size_t from, std::size_t size,
                          char* out) const
    {
        static_cast<void>(script);
        static_cast<void>(from);
        static_cast<void>(size);
        return out;
    }

    // What follows the last entry, given the number of commands.
    virtual std::string Footer(std::size_t count) const
    {
        static_cast<void>(count);
        return {};
    }
};

// A form's PrintEntries, calling its Head, Body and Tail directly (they are
// final in Form), so that a chunk's entries cost no call through a table.
template <typename Form>
class EntryPrinter : public ListPrinter
{
public:
    std::size_t PrintEntries(std::string_view script, const TriggerCommand* commands,
                             std::size_t count, char* out, std::size_t room,
                             std::size_t* ends) const final
    {
        const Form& form = static_cast<const Form&>(*this);
        char* at = out;
        std::size_t i = 0;
        for (; i < count; ++i)
        {
            const TriggerCommand& command = commands[i];
            if (form.Form::EntryRoom(command.length) > room - static_cast<std::size_t>(at - out))
                break;
            at = form.Form::Head(command, at);
            at = form.Form::Body(script, command.offset, command.length, at);
            at = form.Form::Tail(command, at);
            ends[i] = static_cast<std::size_t>(at - out);
        }
        return i;
    }
};

} // namespace quorrin

#endif
