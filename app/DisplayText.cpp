#include "DisplayText.h"

#include "Utf8.h"

#include <wx/strconv.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <cwchar>

namespace
{

const wxUniChar kReplacement(0xFFFD);

// The length of the well-formed UTF-8 sequence at at, or 0 where there is
// none: the toolkit's decoder also takes encoded surrogates, code points past
// U+10FFFF and overlong forms, which the text view then refuses.
std::size_t Utf8SequenceAt(const unsigned char* at, const unsigned char* end)
{
    const quorrin::Utf8Unit unit = quorrin::Utf8UnitAt(at, end);
    return unit.valid ? unit.length : 0;
}

bool IsUndefinedIn1252(unsigned char b)
{
    return b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
}

wxString From1252(std::string_view bytes)
{
    static wxCSConv conv(wxFONTENCODING_CP1252);
    wxString text;
    std::size_t start = 0;
    auto flush = [&](std::size_t end) {
        if (end == start)
            return;
        const wxString run(bytes.data() + start, conv, end - start);
        // The converter gives nothing for a run it cannot take.
        if (run.empty())
            text.append(end - start, kReplacement);
        else
            text += run;
    };
    for (std::size_t i = 0; i < bytes.size(); ++i)
    {
        if (IsUndefinedIn1252(static_cast<unsigned char>(bytes[i])))
        {
            flush(i);
            text += kReplacement;
            start = i + 1;
        }
    }
    flush(bytes.size());
    return text;
}

// The text control would end a line at NUL and show other controls as
// nothing at all.
void ShowControls(wxString& text)
{
    for (wxString::iterator it = text.begin(); it != text.end(); ++it)
    {
        const wxUniChar c = *it;
        if (c == '\t' || c == '\n')
            continue;
        if (c < 0x20)
            *it = wxUniChar(0x2400 + c.GetValue());
        else if (c == 0x7F)
            *it = wxUniChar(0x2421);
    }
}

// A byte of a script as the log shows it, in UTF-8.
struct ShownByte
{
    char text[3];
    unsigned char length;
};

void Encode(char32_t c, ShownByte& shown)
{
    if (c < 0x80)
    {
        shown = {{static_cast<char>(c)}, 1};
    }
    else if (c < 0x800)
    {
        shown = {{static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))}, 2};
    }
    else
    {
        shown = {{static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                  static_cast<char>(0x80 | (c & 0x3F))},
                 3};
    }
}

// Each byte's text, for scripts shown as UTF-8 ([0]) and as Windows-1252
// ([1]): the same as the decoding of whole runs above, a byte at a time,
// since neither form joins bytes into a character that a control byte could
// be part of. In UTF-8 the bytes of a sequence stand as they are.
using ShownBytes = std::array<std::array<ShownByte, 256>, 2>;

ShownBytes MakeShownBytes()
{
    ShownBytes table{};
    for (int b = 0; b < 0x80; ++b)
    {
        wxString text(static_cast<wxUniChar>(b));
        ShowControls(text);
        Encode(text[0].GetValue(), table[0][b]);
        table[1][b] = table[0][b];
    }
    for (int b = 0x80; b < 256; ++b)
    {
        const char byte = static_cast<char>(b);
        table[0][b] = {{byte}, 1};
        const wxString text = From1252({&byte, 1});
        Encode(text.empty() ? kReplacement.GetValue() : text[0].GetValue(), table[1][b]);
    }
    return table;
}

const std::array<ShownByte, 256>& ShownBytesFor(bool utf8)
{
    static const ShownBytes table = MakeShownBytes();
    return table[utf8 ? 0 : 1];
}

// A file name's bytes that are no UTF-8 each stand in the toolkit's strings
// as a private-use character of their own, and only they do: a name's own
// characters from that range are kept as their bytes too.
constexpr char32_t kEscapedByte = 0x10FC00;

bool IsEscapedByte(char32_t c)
{
    return c >= kEscapedByte && c <= kEscapedByte + 0xFF;
}

void AppendCodePoint(std::wstring& text, char32_t c)
{
    if constexpr (sizeof(wchar_t) == 2)
    {
        if (c > 0xFFFF)
        {
            c -= 0x10000;
            text += static_cast<wchar_t>(0xD800 + (c >> 10));
            text += static_cast<wchar_t>(0xDC00 + (c & 0x3FF));
            return;
        }
    }
    text += static_cast<wchar_t>(c);
}

char32_t CodePointOf(const unsigned char* at, std::size_t length)
{
    if (length == 1)
        return at[0];
    char32_t c = at[0] & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i)
        c = (c << 6) | (at[i] & 0x3F);
    return c;
}

// forPeople: a byte that is no UTF-8 becomes U+FFFD rather than its stand-in.
std::wstring DecodeFileName(std::string_view bytes, bool forPeople)
{
    std::wstring text;
    const auto* at = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = at + bytes.size();
    while (at < end)
    {
        const std::size_t length = Utf8SequenceAt(at, end);
        const char32_t c = length ? CodePointOf(at, length) : 0;
        if (length && !IsEscapedByte(c))
        {
            AppendCodePoint(text, c);
            at += length;
            continue;
        }
        AppendCodePoint(text, forPeople ? kReplacement.GetValue() : kEscapedByte + *at);
        ++at;
    }
    return text;
}

// False for a character no file name can hold (past U+10FFFF).
bool EncodeFileName(const wchar_t* text, std::size_t length, std::string& bytes)
{
    for (std::size_t i = 0; i < length; ++i)
    {
        auto c = static_cast<char32_t>(text[i]);
        if constexpr (sizeof(wchar_t) == 2)
        {
            if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 &&
                text[i + 1] <= 0xDFFF)
                c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char32_t>(text[++i]) - 0xDC00);
        }
        if (IsEscapedByte(c))
            bytes += static_cast<char>(c - kEscapedByte);
        else if (c < 0x80)
            bytes += static_cast<char>(c);
        else if (c < 0x800)
        {
            bytes += static_cast<char>(0xC0 | (c >> 6));
            bytes += static_cast<char>(0x80 | (c & 0x3F));
        }
        else if (c < 0x10000)
        {
            // A lone surrogate too, as Windows file names may hold one.
            bytes += static_cast<char>(0xE0 | (c >> 12));
            bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            bytes += static_cast<char>(0x80 | (c & 0x3F));
        }
        else if (c <= 0x10FFFF)
        {
            bytes += static_cast<char>(0xF0 | (c >> 18));
            bytes += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            bytes += static_cast<char>(0x80 | (c & 0x3F));
        }
        else
            return false;
    }
    return true;
}

// The toolkit's own dialogs, drops and wxFileName convert file names with
// this; its usual conversion turns the bytes that are no UTF-8 into Latin-1
// characters, which go back as other bytes.
class FileNameConversion : public wxMBConv
{
public:
    size_t ToWChar(wchar_t* dst, size_t dstLen, const char* src,
                   size_t srcLen = wxNO_LEN) const override
    {
        if (srcLen == wxNO_LEN)
            srcLen = std::strlen(src) + 1;
        return Deliver(DecodeFileName({src, srcLen}, false), dst, dstLen);
    }

    size_t FromWChar(char* dst, size_t dstLen, const wchar_t* src,
                     size_t srcLen = wxNO_LEN) const override
    {
        if (srcLen == wxNO_LEN)
            srcLen = std::wcslen(src) + 1;
        std::string bytes;
        if (!EncodeFileName(src, srcLen, bytes))
            return wxCONV_FAILED;
        return Deliver(bytes, dst, dstLen);
    }

    size_t GetMaxCharLen() const override { return 4; }
    wxMBConv* Clone() const override { return new FileNameConversion; }

private:
    // As the toolkit asks: the length alone without dst, else the text too.
    template <typename Text, typename Char>
    static size_t Deliver(const Text& text, Char* dst, size_t dstLen)
    {
        if (dst)
        {
            if (dstLen < text.size())
                return wxCONV_FAILED;
            std::copy(text.begin(), text.end(), dst);
        }
        return text.size();
    }
};

} // namespace

ScriptDecoder::ScriptDecoder(std::string_view script) : m_utf8(quorrin::IsUtf8(script)) {}

void ScriptDecoder::AppendShown(std::string_view bytes, std::string& shown) const
{
    const std::array<ShownByte, 256>& table = ShownBytesFor(m_utf8);
    const auto same = [&table](char byte) {
        const ShownByte& text = table[static_cast<unsigned char>(byte)];
        return text.length == 1 && text.text[0] == byte;
    };
    for (std::size_t i = 0; i < bytes.size();)
    {
        // Most bytes stand for themselves: those go over in runs.
        std::size_t run = i;
        while (run < bytes.size() && same(bytes[run]))
            ++run;
        shown.append(bytes.data() + i, run - i);
        if (run == bytes.size())
            break;
        const ShownByte& text = table[static_cast<unsigned char>(bytes[run])];
        shown.append(text.text, text.length);
        i = run + 1;
    }
}

std::size_t ScriptDecoder::ShownLength(std::string_view bytes) const
{
    const std::array<ShownByte, 256>& table = ShownBytesFor(m_utf8);
    std::size_t length = 0;
    for (const char byte : bytes)
        length += table[static_cast<unsigned char>(byte)].length;
    return length;
}

std::string FileNameBytes(const wxString& name)
{
    std::string bytes;
    if (!EncodeFileName(name.wc_str(), name.length(), bytes))
        bytes.clear();
    return bytes;
}

wxString FileNameText(std::string_view bytes)
{
    return wxString(DecodeFileName(bytes, false));
}

wxString FileNameShown(const wxString& name)
{
    wxString text(DecodeFileName(FileNameBytes(name), true));
    ShowControls(text);
    return text;
}

void InstallFileNameConversion()
{
    static FileNameConversion conversion;
    wxConvFileName = &conversion;
}

ArgumentsText::ArgumentsText(int argc, char** argv) : m_count(argc)
{
    for (int i = 0; i < argc; ++i)
        m_text.push_back(DecodeFileName(argv[i], false));
    for (std::wstring& text : m_text)
        m_values.push_back(text.data());
    m_values.push_back(nullptr);
}
