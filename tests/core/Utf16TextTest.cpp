// Which scripts are taken for UTF-16 text: a byte-order mark either way
// round, or a NUL in every second byte of the first kilobyte; not text with
// a few NULs, nor NULs alone.
#include "Utf16Text.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using namespace std::string_literals;

std::string Utf16Le(const std::string& ascii)
{
    std::string bytes;
    for (const char c : ascii)
        bytes += std::string(1, c) + '\0';
    return bytes;
}

std::string Utf16Be(const std::string& ascii)
{
    std::string bytes;
    for (const char c : ascii)
        bytes += std::string(1, '\0') + c;
    return bytes;
}

const std::string kScript = "CHATSTR \"hi\" == IF { \"x\" SAY }\r\n";

TEST(LooksLikeUtf16, TellsUtf16FromEightBitText)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        bool utf16;
    };
    std::string longScript;
    while (longScript.size() < 3000)
        longScript += kScript;
    const Case cases[] = {
        {"little-endian with its mark", "\xFF\xFE"s + Utf16Le(kScript), true},
        {"big-endian with its mark", "\xFE\xFF"s + Utf16Be(kScript), true},
        {"the mark alone", "\xFF\xFE"s, true},
        {"little-endian without a mark", Utf16Le(kScript), true},
        {"big-endian without a mark", Utf16Be(kScript), true},
        {"cut in the middle of a code unit", Utf16Le(kScript) + 'x', true},
        // Only the first kilobyte is looked at.
        {"UTF-16 first, then 8-bit", Utf16Le(longScript).substr(0, 1024) + longScript, true},
        {"8-bit first, then UTF-16", longScript + Utf16Le(longScript), false},
        {"8-bit text", kScript, false},
        {"UTF-8 with its mark", "\xEF\xBB\xBF"s + kScript, false},
        {"Windows-1252", "CHATSTR \"caf\xE9\" == IF\n", false},
        {"a NUL here and there", "CHATSTR\0 \"a\" == IF\0\n"s, false},
        {"NULs alone", std::string(64, '\0'), false},
        {"one byte", "C", false},
        {"nothing", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(quorrin::LooksLikeUtf16(c.bytes), c.utf16) << c.name;
}

} // namespace
