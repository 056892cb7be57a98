#include "DefaultEditor.h"

#include <wx/filename.h>

#include <windows.h>

#include <shlwapi.h>

wxString DefaultEditorProgram(const wxString& script)
{
    const wxString extension = "." + wxFileName(script).GetExt();
    wchar_t program[MAX_PATH * 4] = {};
    DWORD size = sizeof program / sizeof program[0];
    if (extension.size() < 2 ||
        ::AssocQueryStringW(ASSOCF_NOTRUNCATE, ASSOCSTR_EXECUTABLE, extension.wc_str(), L"open",
                            program, &size) != S_OK)
        return {};
    return wxString(program);
}
