// A plain, slow reading of the trigger rules, step by step on copies of the
// text, exactly as a person would apply them. The fast scanner must agree
// with it on every input; the tests and the fuzzer both check that.
#ifndef QUORRIN_TESTS_SUPPORT_REFERENCESCANNER_H
#define QUORRIN_TESTS_SUPPORT_REFERENCESCANNER_H

#include "LineBreaks.h"

#include <string>
#include <vector>

namespace reference
{

struct Command
{
    std::size_t offset;    // of the keyword, in the text with line breaks made spaces
    std::size_t rawOffset; // of the keyword, in the script as given
    std::size_t line;      // of the keyword, 1-based
    std::string text;
};

// The text with every line break made one space; with rawAt, where each of
// its bytes stands in raw, and after the last one raw's size.
inline std::string Normalized(const std::string& raw, std::vector<std::size_t>* rawAt = nullptr)
{
    std::string text;
    const char* const end = raw.data() + raw.size();
    for (const char* at = raw.data(); at < end;)
    {
        if (rawAt)
            rawAt->push_back(static_cast<std::size_t>(at - raw.data()));
        const std::size_t lineBreak = quorrin::LineBreakLength(at, end);
        text += lineBreak ? ' ' : *at;
        at += lineBreak ? lineBreak : 1;
    }
    if (rawAt)
        rawAt->push_back(raw.size());
    return text;
}

// The 1-based line on which the byte at rawOffset stands.
inline std::size_t LineAt(const std::string& raw, std::size_t rawOffset)
{
    std::size_t line = 1;
    const char* const end = raw.data() + rawOffset;
    for (const char* at = raw.data(); at < end;)
    {
        const std::size_t lineBreak = quorrin::LineBreakLength(at, raw.data() + raw.size());
        line += lineBreak ? 1 : 0;
        at += lineBreak ? lineBreak : 1;
    }
    return line;
}

inline std::string Upper(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}

inline std::vector<Command> Commands(const std::string& raw)
{
    std::vector<std::size_t> rawAt;
    const std::string text = Normalized(raw, &rawAt);
    std::vector<Command> commands;
    std::string remaining = text;
    std::size_t consumed = 0; // offset of remaining within text
    for (;;)
    {
        const std::size_t found = Upper(remaining).find("CHATSTR");
        if (found == std::string::npos)
            break;
        const std::string tail = remaining.substr(found);
        const std::size_t tailOffset = consumed + found;
        const std::string upper = Upper(tail);

        const bool assignment = (upper.substr(0, 9) == "CHATSTR =" &&
                                 upper.substr(0, 10) != "CHATSTR ==") ||
                                (upper.substr(0, 8) == "CHATSTR=" &&
                                 upper.substr(0, 9) != "CHATSTR==");
        bool accept = !assignment;
        const std::size_t f = upper.find("IF");
        accept = accept && f != std::string::npos;
        const std::size_t e = upper.find('=');
        accept = accept && e != std::string::npos && (e >= f || tail.substr(e, 2) == "==");
        const std::size_t m = upper.find("MSG");
        accept = accept && m != std::string::npos && (m >= f || tail[m - 1] == ' ');

        if (accept)
        {
            commands.push_back({tailOffset, rawAt[tailOffset], LineAt(raw, rawAt[tailOffset]),
                                tail.substr(0, f + 2)});
            remaining = tail.substr(f + 2);
            consumed = tailOffset + f + 2;
        }
        else
        {
            remaining = tail.substr(7);
            consumed = tailOffset + 7;
        }
    }
    return commands;
}

} // namespace reference

#endif
