// File names between the file system's bytes and the toolkit's strings:
// every name comes back byte for byte, and shows as readable text.
#include "DisplayText.h"
#include "GuiTest.h"

#include <gtest/gtest.h>

#include <string>

using namespace std::string_literals;

namespace
{

struct NameCase
{
    std::string bytes;
    const wchar_t* shown;
};

TEST(FileNameText, BytesComeBackAndShowAsText)
{
    const NameCase cases[] = {
        {"quorrin.ipt", L"quorrin.ipt"},
        {"caf\xc3\xa9 \xe2\x82\xac.ipt", L"caf\u00e9 \u20ac.ipt"},
        {"\xff\xfe dir/caf\xe9.ipt", L"\ufffd\ufffd dir/caf\ufffd.ipt"},
        // Shaped like UTF-8 but not UTF-8: surrogates, past U+10FFFF, overlong.
        {"\xed\xa0\x80\xf4\x90\x80\x80\xe0\x81\x81", L"\ufffd\ufffd\ufffd\ufffd\ufffd\ufffd\ufffd"
                                                     L"\ufffd\ufffd\ufffd"},
        // The private-use characters that stand in for such bytes, as a
        // name's own characters.
        {"\xf4\x8f\xb0\x80\xf4\x8f\xb3\xbf", L"\ufffd\ufffd\ufffd\ufffd\ufffd\ufffd\ufffd\ufffd"},
        {"a\tb\x01", L"a\tb\u2401"},
    };
    for (const NameCase& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        const wxString text = FileNameText(c.bytes);
        EXPECT_EQ(FileNameBytes(text), c.bytes);
        EXPECT_EQ(FileNameShown(text), wxString(c.shown));
        // The toolkit's own conversion, as its dialogs and drops use it.
        EXPECT_EQ(wxString(c.bytes.data(), *wxConvFileName, c.bytes.size()), text);
        EXPECT_EQ(std::string(text.fn_str()), c.bytes);
    }
}

} // namespace
