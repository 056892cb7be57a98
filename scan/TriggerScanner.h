// Trigger scanner core: finds the places where a script tests the chat text
// (CHATSTR) in a condition closed by IF. Bytes in, commands out; it knows
// nothing of windows or files.
//
// Rules, applied to each occurrence of CHATSTR (any case) in turn:
//   - "CHATSTR =" or "CHATSTR=" right at the keyword is an assignment and is
//     skipped, unless that "=" starts "==" (a comparison);
//   - there must be an "IF" (any case, also inside a word) somewhere after it;
//   - the first "=" after it must start "==", unless it lies past the IF;
//   - there must be an "MSG" (any case) after it, and if it lies before the IF
//     the byte before it must be a space.
// An accepted command runs from the keyword up to and including the IF, and
// scanning resumes after the IF; a skipped occurrence resumes 7 bytes on.
// Every search runs to the end of the text. NUL is an ordinary byte.
//
// Promise: the work is linear in the size of the text whatever its content,
// and no copy of the text is made.
#ifndef QUORRIN_SCAN_TRIGGERSCANNER_H
#define QUORRIN_SCAN_TRIGGERSCANNER_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quorrin
{

struct TriggerCommand
{
    std::size_t offset; // where the keyword stands in the scanned text
    std::size_t length; // from the keyword up to and including the IF

    bool operator==(const TriggerCommand& other) const
    {
        return offset == other.offset && length == other.length;
    }
};

// Turns every line break (CR LF, lone LF, lone CR) into one space, in place.
void NormalizeLineBreaks(std::string& bytes);

// Scans text whose line breaks are already normalised.
std::vector<TriggerCommand> FindTriggerCommands(std::string_view text);

// The 1-based line of each command's keyword in the original bytes, before
// normalisation; each CR LF, lone LF and lone CR ends a line. The commands
// must be those found in NormalizeLineBreaks(raw), in the order found.
std::vector<std::size_t> KeywordLines(std::string_view raw,
                                      const std::vector<TriggerCommand>& commands);

} // namespace quorrin

#endif
