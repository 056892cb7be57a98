// The steps ScanScript takes, one by one. Callers scan through ScanScript;
// these are here for the fuzzer, which checks each step on buffers of
// exactly the input's size so that a read past the end is caught.
#ifndef QUORRIN_CORE_SCANSTEPS_H
#define QUORRIN_CORE_SCANSTEPS_H

#include "TriggerScanner.h"

#include <string>
#include <string_view>
#include <vector>

namespace quorrin
{

// Turns every line break (CR LF, lone LF, lone CR) into one space, in place.
void NormalizeLineBreaks(std::string& bytes);

// Scans text whose line breaks are already normalised.
std::vector<TriggerCommand> FindTriggerCommands(std::string_view text);

// The 1-based line of each command's keyword in the original bytes, before
// normalisation. The commands must be those found in NormalizeLineBreaks(raw),
// in the order found.
std::vector<std::size_t> KeywordLines(std::string_view raw,
                                      const std::vector<TriggerCommand>& commands);

} // namespace quorrin

#endif
