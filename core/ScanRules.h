// The trigger rules, over one chunk of a script. Applied to each occurrence
// of CHATSTR (any case) in turn, in the script with every line break (CR LF,
// lone LF, lone CR) read as one space:
//   - "CHATSTR =" or "CHATSTR=" right at the keyword is an assignment and is
//     skipped, unless that "=" starts "==" (a comparison);
//   - there must be an "IF" (any case, also inside a word) somewhere after it;
//   - the first "=" after it must start "==", unless it lies past the IF;
//   - there must be an "MSG" (any case) after it, and if it lies before the IF
//     the byte before it must be a space.
// An accepted command runs from the keyword up to and including the IF, and
// the walk resumes after the IF; a skipped occurrence resumes 7 bytes on.
// Every search runs to the end of the script. NUL is an ordinary byte.
//
// A chunk's walk starts at its own first byte; the walk through the earlier
// chunks resumes at or before the first command it finds (commands never
// overlap), and passes the same commands from there.
#ifndef QUORRIN_CORE_SCANRULES_H
#define QUORRIN_CORE_SCANRULES_H

#include "ScanKernels.h"
#include "TriggerCommand.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace quorrin
{

// Where each pattern the rules look for first starts at or after some
// place, or kNoMatch.
struct NextPatterns
{
    std::size_t closing; // IF
    std::size_t equals;  // =
    std::size_t message; // MSG
};

// Whether a keyword before those patterns can start a command at all.
inline bool CommandsPossible(const NextPatterns& next)
{
    return next.closing != kNoMatch && next.equals != kNoMatch && next.message != kNoMatch;
}

// A chunk's commands, all with a keyword in [from, to), appended to commands
// in order, without asking for memory: commands has room for (to - from) / 9
// + 1 more (a command is 9 bytes at the least). marks holds the chunk's
// patterns; after says where each pattern first starts at or after `to`.
void FindCommands(std::string_view script, std::size_t from, std::size_t to,
                  const PatternMarks& marks, const NextPatterns& after,
                  std::vector<TriggerCommand>& commands);

} // namespace quorrin

#endif
