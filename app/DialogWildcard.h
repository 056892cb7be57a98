// File dialogs' wildcards as users expect them on each platform: Windows'
// dialogs match names whatever their case, GTK's filters only in the case
// written, so that there each letter of a pattern matches both cases
// ("*.ipt" offers UPPER.IPT too). The labels the user sees stay as given.
#ifndef QUORRIN_APP_DIALOGWILDCARD_H
#define QUORRIN_APP_DIALOGWILDCARD_H

#include <wx/string.h>

// wildcard: "LABEL|PATTERN|LABEL|PATTERN...", as wxFileDialog takes it.
wxString DialogWildcard(const wxString& wildcard);

#endif
