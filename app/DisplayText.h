// Turns a script's bytes into text for the window. This is the one place
// where bytes meet the toolkit's strings.
//
// Promises: a script that is valid UTF-8 shows as UTF-8, any other as
// Windows-1252; the five bytes that code page leaves undefined show as
// U+FFFD and control bytes (NUL among them) as their visible control
// pictures, so no line ever shows empty or cut short.
#ifndef QUORRIN_APP_DISPLAYTEXT_H
#define QUORRIN_APP_DISPLAYTEXT_H

#include <wx/string.h>

#include <string_view>

class ScriptDecoder
{
public:
    // Decides the encoding once, from the whole script.
    explicit ScriptDecoder(std::string_view script);

    wxString operator()(std::string_view bytes) const;

private:
    bool m_utf8;
};

#endif
