/*
 * Replaces unquoted arguments holding * or ? with the names they match. QuotedArguments splits the
 * raw command line again just to learn which arguments had quotes, and WithWildcardsExpanded pairs
 * those flags with the arguments by index. Each candidate goes to ExpandWildcards, which lists one
 * folder and keeps what MatchesWildcard accepts. No match and a failed listing both come back as
 * an empty list, which leaves the argument as typed.
 */
#include "Wildcards.h"

#include "Paths.h"
#include "platform/Platform.h"

#include <algorithm>

namespace quorrin
{

namespace
{

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool HasWildcard(std::string_view text)
{
    return text.find_first_of("*?") != std::string_view::npos;
}

char Folded(char c)
{
    // ASCII letters only; bytes of longer UTF-8 characters must match exactly.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The length of the UTF-8 character that starts at text (1 for a byte that
// starts none).
std::size_t CharacterLength(std::string_view text)
{
    std::size_t length = 1;
    while (length < text.size() && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
        ++length;
    return length;
}

} // namespace

// One flag per argument, the program's name included: prog a\"b "c d" gives false, false, true,
// since an escaped quote does not count.
std::vector<bool> QuotedArguments(std::string_view line)
{
    std::vector<bool> quoted;
    std::size_t at = 0;
    // The program's name: to the next quote when it starts with one, else
    // to a blank; no escapes.
    if (at < line.size() && line[at] == '"')
    {
        const std::size_t end = line.find('"', at + 1);
        at = end == std::string_view::npos ? line.size() : end + 1;
    }
    else
        while (at < line.size() && !IsBlank(line[at]))
            ++at;
    quoted.push_back(false);
    for (;;)
    {
        while (at < line.size() && IsBlank(line[at]))
            ++at;
        if (at == line.size())
            return quoted;
        bool inQuotes = false;
        bool anyQuote = false;
        while (at < line.size() && (inQuotes || !IsBlank(line[at])))
        {
            std::size_t backslashes = 0;
            while (at < line.size() && line[at] == '\\')
            {
                ++backslashes;
                ++at;
            }
            if (at == line.size())
                break;
            if (line[at] != '"')
            {
                // After backslashes the character is left for the next round, so that a blank
                // there still ends the argument.
                if (backslashes == 0)
                    ++at;
                continue;
            }
            ++at;
            // An odd run of backslashes makes the quote a character.
            if (backslashes % 2 == 1)
                continue;
            anyQuote = true;
            // "" inside quotes is a quote character, and the quotes go on.
            if (inQuotes && at < line.size() && line[at] == '"')
                ++at;
            else
                inQuotes = !inQuotes;
        }
        quoted.push_back(anyQuote);
    }
}

bool MatchesWildcard(std::string_view pattern, std::string_view name)
{
    // Backtracking to the last star only: linear enough for names.
    std::size_t p = 0;
    std::size_t n = 0;
    std::size_t star = std::string_view::npos;
    std::size_t starName = 0;
    while (n < name.size())
    {
        if (p < pattern.size() && pattern[p] == '*')
        {
            star = ++p;
            starName = n;
        }
        else if (p < pattern.size() && pattern[p] == '?')
        {
            ++p;
            n += CharacterLength(name.substr(n));
        }
        else if (p < pattern.size() && Folded(pattern[p]) == Folded(name[n]))
        {
            ++p;
            ++n;
        }
        else if (star != std::string_view::npos)
        {
            // The last star takes one more character and matching restarts behind it: *ab on aab
            // fails at the second a, then matches from there. Whole characters are stepped over,
            // so that ? never starts inside one.
            p = star;
            starName += CharacterLength(name.substr(starName));
            n = starName;
        }
        else
            return false;
    }
    // The name is used up; stars left over match nothing, so a* takes a.
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

std::vector<std::string> ExpandWildcards(const std::string& pattern)
{
    const std::string_view folder = FolderOf(pattern);
    const std::string_view last = BaseName(pattern);
    // Wildcards are expanded in the last part of a path only.
    if (!HasWildcard(last) || HasWildcard(folder))
        return {};
    // "C:" alone is the drive's current folder.
    const std::string listed = folder.empty() || folder.back() == ':' ? std::string(folder) + "."
                                                                      : std::string(folder);
    platform::Folder opened;
    if (platform::OpenFolderToList(nullptr, listed, true, opened) != 0)
        return {};
    std::vector<std::string> names;
    // The kind is ignored, so folders match as well as files. An error midway drops the names
    // already gathered.
    if (platform::ListFolder(opened, [&](const char* name, bool, platform::FileKind) {
            if (MatchesWildcard(last, name))
                names.emplace_back(name);
        }) != 0)
        return {};
    std::sort(names.begin(), names.end());
    // The folder goes back as typed, without the added dot: *.txt gives a.txt.
    for (std::string& name : names)
        name.insert(0, folder);
    return names;
}

std::vector<std::string> WithWildcardsExpanded(std::vector<std::string> arguments,
                                               const std::vector<bool>& quoted)
{
    // Differing counts mean the two splits disagree, and flags would land on the wrong arguments;
    // nothing is expanded then.
    if (quoted.size() != arguments.size())
        return arguments;
    std::vector<std::string> expanded;
    expanded.reserve(arguments.size());
    for (std::size_t i = 0; i < arguments.size(); ++i)
    {
        std::string& argument = arguments[i];
        std::vector<std::string> matches;
        // The program's name and options stay as they are; /? needs its own test because its ?
        // counts as a wildcard.
        if (i > 0 && !quoted[i] && argument.rfind('-', 0) != 0 && argument != "/?" &&
            HasWildcard(argument))
            matches = ExpandWildcards(argument);
        if (matches.empty())
            expanded.push_back(std::move(argument));
        else
            for (std::string& match : matches)
                expanded.push_back(std::move(match));
    }
    return expanded;
}

} // namespace quorrin
