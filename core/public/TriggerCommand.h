// One trigger command as the scanner finds it: where it stands in the
// script's bytes, and where its line is.
#ifndef QUORRIN_CORE_TRIGGERCOMMAND_H
#define QUORRIN_CORE_TRIGGERCOMMAND_H

#include <cstddef>

namespace quorrin
{

struct TriggerCommand
{
    std::size_t offset; // where the keyword stands in the script's bytes
    std::size_t length; // bytes from the keyword up to and including the IF
    // Filled in only for a printer that asks for them (ListPrinter::NeedsLines),
    // else 0: the keyword's line, 1-based, and where that line starts, so
    // that the keyword's column in bytes is offset - lineStart + 1.
    std::size_t line;
    std::size_t lineStart;
};

} // namespace quorrin

#endif
