// What the window tests share. GuiTestMain.cpp starts the real application
// (its OnInit included) under the toolkit's event loop and runs the tests
// inside it; an unexpected modal dialog, a toolkit assertion or a GTK
// critical warning fails the running test.
#ifndef QUORRIN_TESTS_GUITEST_H
#define QUORRIN_TESTS_GUITEST_H

#include "app/CommandEnumApp.h"
#include "app/CommandEnumFrame.h"

#include <wx/string.h>

#include <ostream>
#include <vector>

// Readable failure messages for the toolkit's strings.
inline void PrintTo(const wxString& text, std::ostream* out)
{
    *out << '"' << text.utf8_string() << '"';
}

inline CommandEnumApp& App()
{
    return *static_cast<CommandEnumApp*>(wxTheApp);
}

inline CommandEnumFrame& Frame()
{
    return *App().m_frame;
}

inline wxString LogText()
{
    return g_logWindow->GetValue();
}

// What the toolkit reported through its own log since the last call, in
// place of the message boxes it would show a user.
std::vector<wxString> TakeToolkitMessages();

#endif
