// The one place where bytes meet the toolkit's strings: a script's bytes
// become text for the log, and file names go between the toolkit's strings
// and the bytes the file system has.
//
// Promises: a script that is valid UTF-8 shows as UTF-8, any other (encoded
// surrogates, code points past U+10FFFF and overlong forms included) as
// Windows-1252; the five bytes that code page leaves undefined show as
// U+FFFD and control bytes (NUL among them) as their visible control
// pictures, so no line ever shows empty or cut short.
#ifndef QUORRIN_APP_DISPLAYTEXT_H
#define QUORRIN_APP_DISPLAYTEXT_H

#include <wx/string.h>

#include <string>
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

// A file name or path as the file system has it.
std::string FileNameBytes(const wxString& name);

// A file name from the file system, for the window.
wxString FileNameText(std::string_view bytes);

#endif
