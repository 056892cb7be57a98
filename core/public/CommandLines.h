// Each command's script line, for a front-end that shows the list's lines
// and wants to say where each came from (the window's margin).
//
// Promises: one line number per command, in the list's order, 1-based and
// counted as the numbered list (-n) counts them: every line break (CR LF, a
// lone LF, a lone CR) ends a line; the line is that of the keyword.
#ifndef QUORRIN_CORE_COMMANDLINES_H
#define QUORRIN_CORE_COMMANDLINES_H

#include "WholeScriptCheck.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace quorrin
{

// Throws std::bad_alloc when memory runs out. With whole, it stops where
// whole says the script is no longer whole (ScanScript).
std::vector<std::size_t> CollectCommandLines(std::string_view script,
                                             WholeScriptCheck* whole = nullptr);

} // namespace quorrin

#endif
