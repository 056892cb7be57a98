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

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class ScriptDecoder
{
public:
    // Decides the encoding once, from the whole script. Any thread may decode.
    explicit ScriptDecoder(std::string_view script);

    // The text of bytes in UTF-8, as the log holds it, appended to shown.
    void AppendShown(std::string_view bytes, std::string& shown) const;
    // How many bytes AppendShown adds for bytes.
    std::size_t ShownLength(std::string_view bytes) const;

private:
    bool m_utf8;
};

// File names and paths are bytes to the file system; the toolkit's strings
// hold them without loss: FileNameBytes(FileNameText(bytes)) == bytes for
// any bytes, a name that is not UTF-8 included.
std::string FileNameBytes(const wxString& name);
wxString FileNameText(std::string_view bytes);

// A file name as people read it: what is not UTF-8 shows as U+FFFD, control
// bytes as their pictures.
wxString FileNameShown(const wxString& name);

// Makes the conversion above the toolkit's own for file names, so that its
// file dialogs and drops hand over names byte for byte. Once, before any
// window exists.
void InstallFileNameConversion();

// The program's arguments as the toolkit's strings, each taken as a file name
// is, for the toolkit's entry point: its own conversion drops an argument
// that is not text in the locale's encoding.
class ArgumentsText
{
public:
    ArgumentsText(int argc, char** argv);
    ArgumentsText(const ArgumentsText&) = delete;
    ArgumentsText& operator=(const ArgumentsText&) = delete;

    // What the entry point takes, and may rearrange.
    int& Count() { return m_count; }
    wxChar** Values() { return m_values.data(); }

private:
    std::vector<std::wstring> m_text;
    std::vector<wxChar*> m_values;
    int m_count;
};

#endif
