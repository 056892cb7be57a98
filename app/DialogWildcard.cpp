/*
 * Rewrites only the pattern halves of a wildcard, on GTK alone.
 */
#include "DialogWildcard.h"

#include <wx/tokenzr.h>

wxString DialogWildcard(const wxString& wildcard)
{
#ifdef __WXGTK__
    wxString result;
    // Empty parts are kept, since dropping one would swap labels and patterns from there on.
    wxStringTokenizer parts(wildcard, "|", wxTOKEN_RET_EMPTY_ALL);
    for (bool pattern = false; parts.HasMoreTokens(); pattern = !pattern)
    {
        if (!result.empty())
            result += '|';
        const wxString part = parts.GetNextToken();
        if (!pattern)
        {
            result += part;
            continue;
        }
        for (const wxUniChar c : part)
        {
            const wxString lower = wxString(c).Lower(), upper = wxString(c).Upper();
            // "*.ipt" becomes "*.[iI][pP][tT]"; characters without case stay bare.
            result += lower == upper ? wxString(c) : "[" + lower + upper + "]";
        }
    }
    return result;
#else
    return wildcard;
#endif
}
