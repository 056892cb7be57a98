#include "DisplayText.h"

#include <wx/strconv.h>

namespace
{

const wxUniChar kReplacement(0xFFFD);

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

ScriptDecoder::ScriptDecoder(std::string_view script)
    : m_utf8(wxConvUTF8.ToWChar(nullptr, 0, script.data(), script.size()) != wxCONV_FAILED)
{
}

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
