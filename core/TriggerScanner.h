// Trigger scanner core: finds the places where a script tests the chat text
// (CHATSTR) in a condition closed by IF. Bytes in, commands out; it knows
// nothing of windows or files.
//
// Rules, applied to each occurrence of CHATSTR (any case) in turn, in the
// script with every line break (CR LF, lone LF, lone CR) read as one space:
//   - "CHATSTR =" or "CHATSTR=" right at the keyword is an assignment and is
//     skipped, unless that "=" starts "==" (a comparison);
//   - there must be an "IF" (any case, also inside a word) somewhere after it;
//   - the first "=" after it must start "==", unless it lies past the IF;
//   - there must be an "MSG" (any case) after it, and if it lies before the IF
//     the byte before it must be a space.
// An accepted command runs from the keyword up to and including the IF, and
// scanning resumes after the IF; a skipped occurrence resumes 7 bytes on.
// Every search runs to the end of the script. NUL is an ordinary byte.
//
// Promises: the script's bytes are read as they are, never copied or
// changed; the work is linear in the script's size whatever its content;
// large scripts are scanned in chunks on several threads, with the same
// results as on one; memory beyond the script is bounded by a few MiB plus
// the list text not yet taken by the sink.
#ifndef QUORRIN_CORE_TRIGGERSCANNER_H
#define QUORRIN_CORE_TRIGGERSCANNER_H

#include <cstddef>
#include <string>
#include <string_view>

namespace quorrin
{

struct TriggerCommand
{
    std::size_t offset; // where the keyword stands in the script's bytes
    std::size_t length; // bytes from the keyword up to and including the IF
    std::size_t line;   // the keyword's line, 1-based, when asked for; else 0
};

// The form of the list text: per command, the prefix, then (when numbered)
// the keyword's line and the separator, then the command's text with each
// line break one space, then LF.
struct ListFormat
{
    std::string_view prefix;
    bool numbered = false;
    std::string_view separator;
};

struct ScanTuning; // ScanSteps.h

struct ScanOptions
{
    bool lines = false;                 // fill in each command's line
    const ListFormat* format = nullptr; // make the list text in this form
    const ScanTuning* tuning = nullptr; // for tests and benchmarks only
};

// Takes what a scan finds, in the script's order, on the thread that called
// ScanScript. Each batch of commands comes before its list text, which may
// come in several pieces. Returning false stops the scan.
class CommandSink
{
public:
    virtual ~CommandSink() = default;
    virtual bool Commands(const TriggerCommand* commands, std::size_t count)
    {
        static_cast<void>(commands);
        static_cast<void>(count);
        return true;
    }
    virtual bool Text(std::string_view text)
    {
        static_cast<void>(text);
        return true;
    }
};

// Scans a script's bytes and hands what it finds to the sink. Returns the
// number of commands handed over. Throws std::bad_alloc when memory runs
// out, whichever thread ran out.
std::size_t ScanScript(std::string_view script, CommandSink& sink, const ScanOptions& options = {});

// Appends a command's text (or any bytes) with each line break made one
// space.
void AppendNormalized(std::string& out, std::string_view raw);

} // namespace quorrin

#endif
