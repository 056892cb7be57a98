// JSON string text taken a word at a time must be what it is byte by byte.
#include "JsonText.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace
{

// Writes text[from, to) and returns it, with its counted size checked.
std::string Written(const std::string& text, std::size_t from, std::size_t to, bool spaced,
                    bool* replaced)
{
    std::vector<char> out(quorrin::kJsonBytesPerByte * (to - from) + 16);
    char* end = quorrin::JsonStringText(text, from, to, spaced, out.data(), replaced);
    std::string written(out.data(), static_cast<std::size_t>(end - out.data()));
    EXPECT_EQ(written.size(), quorrin::JsonStringTextSize(text, from, to, spaced));
    return written;
}

// Texts of plain runs of every length between bytes to escape, line breaks,
// UTF-8 sequences and bytes that are none: whole, each is what its bytes
// make one range at a time (never cut between CR and LF).
TEST(JsonText, WholeRangesWriteWhatTheirBytesWriteOneByOne)
{
    const std::vector<std::string> pieces = {
        "a",    "Bc",   "defghij",  "klmnopqrstu",  "\"",
        "\\",   "\t",   "\x01",     "\x1f",         "\r\n",
        "\r",   "\n",   "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80",
        "\xFF", "\xC3", "\xE2\x82", "\x80",         " "};
    std::mt19937 random(7);
    for (int round = 0; round < 2000; ++round)
    {
        std::string text;
        const int count = static_cast<int>(random() % 24);
        for (int i = 0; i < count; ++i)
            text += pieces[random() % pieces.size()];
        for (const bool spaced : {false, true})
        {
            bool wholeReplaced = false;
            const std::string whole = Written(text, 0, text.size(), spaced, &wholeReplaced);
            std::string pieceByPiece;
            bool anyReplaced = false;
            for (std::size_t at = 0; at < text.size();)
            {
                const std::size_t next = text[at] == '\r' && at + 1 < text.size() &&
                                                 text[at + 1] == '\n'
                                             ? at + 2
                                             : at + 1;
                bool replaced = false;
                pieceByPiece += Written(text, at, next, spaced, &replaced);
                anyReplaced = anyReplaced || replaced;
                at = next;
            }
            ASSERT_EQ(whole, pieceByPiece) << "text of " << text.size() << " bytes, round " << round
                                           << (spaced ? ", spaced" : "");
            ASSERT_EQ(wholeReplaced, anyReplaced);
        }
    }
}

} // namespace
