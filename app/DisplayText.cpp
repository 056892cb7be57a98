#include "DisplayText.h"

#include <wx/strconv.h>

namespace
{

const wxUniChar kReplacement(0xFFFD);

// The length of the well-formed UTF-8 sequence at at, or 0 where there is
// none: the toolkit's decoder also takes encoded surrogates, code points past
// U+10FFFF and overlong forms, which the text view then refuses.
std::size_t Utf8SequenceAt(const unsigned char* at, const unsigned char* end)
{
    const unsigned char lead = *at;
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF; // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
    {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    }
    else if (lead >= 0xF0 && lead <= 0xF4)
    {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    }
    if (length == 0 || static_cast<std::size_t>(end - at) < length || at[1] < low || at[1] > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (at[i] < 0x80 || at[i] > 0xBF)
            return 0;
    return length;
}

bool IsUtf8(std::string_view bytes)
{
    const auto* at = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = at + bytes.size();
    while (at < end)
    {
        const std::size_t length = Utf8SequenceAt(at, end);
        if (length == 0)
            return false;
        at += length;
    }
    return true;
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

} // namespace

ScriptDecoder::ScriptDecoder(std::string_view script) : m_utf8(IsUtf8(script)) {}

wxString ScriptDecoder::operator()(std::string_view bytes) const
{
    wxString text;
    if (m_utf8)
        text = wxString::FromUTF8(bytes.data(), bytes.size());
    if (text.empty() && !bytes.empty())
        text = From1252(bytes);
    ShowControls(text);
    return text;
}

std::string FileNameBytes(const wxString& name)
{
    const wxCharBuffer bytes = name.fn_str();
    return std::string(bytes.data(), bytes.length());
}

wxString FileNameText(std::string_view bytes)
{
    return wxString(bytes.data(), *wxConvFileName, bytes.size());
}
