// Wildcards in a Windows program's arguments: the console hands `*.ipt` on
// as typed, and each program expands it itself. These are the rules: which
// arguments were typed unquoted, and the names an argument's * and ? match.
// Nothing here knows the platform; the command line as typed comes from it
// (platform/Utf8Arguments.h).
#ifndef QUORRIN_CORE_WILDCARDS_H
#define QUORRIN_CORE_WILDCARDS_H

#include <string>
#include <string_view>
#include <vector>

namespace quorrin
{

// For each argument of commandLine, split as Windows splits a command line
// (CommandLineToArgvW: the program's name first, then words between blanks,
// "..." quoting, backslashes escaping only quotes), whether any of it was
// in quotes: such an argument is taken as typed.
std::vector<bool> QuotedArguments(std::string_view commandLine);

// Whether name matches pattern: * any run of characters, ? one character
// (of UTF-8), the rest itself in any case (ASCII letters).
bool MatchesWildcard(std::string_view pattern, std::string_view name);

// The paths pattern stands for when its last part holds * or ?: each name
// in its folder that matches, after the folder as typed, in byte order of
// the names; empty when none matches, the folder cannot be listed or its
// own part holds wildcards. Throws std::bad_alloc.
std::vector<std::string> ExpandWildcards(const std::string& pattern);

// The arguments (the program's name first) with every one that holds * or
// ? expanded, unless quoted (as quoted says, one flag each; when it holds
// another count, nothing is expanded), an option (starting with '-'), or
// Windows' "/?"; one that matches nothing stays as typed. Throws
// std::bad_alloc.
std::vector<std::string> WithWildcardsExpanded(std::vector<std::string> arguments,
                                               const std::vector<bool>& quoted);

} // namespace quorrin

#endif
