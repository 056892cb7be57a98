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
// and no copy of the text is made unless the keyword lines are asked for.
#ifndef QUORRIN_CORE_TRIGGERSCANNER_H
#define QUORRIN_CORE_TRIGGERSCANNER_H

#include <cstddef>
#include <string>
#include <vector>

namespace quorrin
{

struct TriggerCommand
{
    std::size_t offset; // where the keyword stands in the scanned text
    std::size_t length; // from the keyword up to and including the IF
};

struct ScriptScan
{
    // The script with every line break (CR LF, lone LF, lone CR) made one
    // space: the text the commands are found in.
    std::string text;
    // In the order found, each a part of text.
    std::vector<TriggerCommand> commands;
    // The 1-based line of each command's keyword in the script as given;
    // filled only when asked for.
    std::vector<std::size_t> keywordLines;
};

// Scans a script's bytes. The bytes become the scan's text, so a caller
// that no longer needs them moves them in.
ScriptScan ScanScript(std::string bytes, bool withKeywordLines = false);

} // namespace quorrin

#endif
