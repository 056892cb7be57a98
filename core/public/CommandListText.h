// The text forms of a command list: the "COMMAND>> " lines collected from a
// script and the header that the saved list starts with. Bytes stay as the
// script has them; nothing is re-encoded.
#ifndef QUORRIN_CORE_COMMANDLISTTEXT_H
#define QUORRIN_CORE_COMMANDLISTTEXT_H

#include "QuorrinVersion.h"
#include "WholeScriptCheck.h"

#include <string>
#include <string_view>

namespace quorrin
{

inline constexpr char kVersionText[] = "v" QUORRIN_VERSION_STRING;
// The copyright and licence lines that follow the version in --version.
inline constexpr char kLicenceNotice[] = QUORRIN_LICENCE_NOTICE;
inline constexpr char kCommandPrefix[] = "COMMAND>> ";

struct CommandList
{
    std::string lines; // the list text
    std::size_t count; // the number of commands
};

// Scans a script and collects its list text: one "COMMAND>> " line, ending
// in LF, per command; with whole, it stops where whole says the script is no
// longer whole (ScanScript).
CommandList CollectCommandList(std::string_view script, WholeScriptCheck* whole = nullptr);

// The header of a saved list: a line naming the script (its file name
// without folder), a TAB line naming the program, and an empty line.
std::string CommandListHeader(std::string_view scriptName);

} // namespace quorrin

#endif
