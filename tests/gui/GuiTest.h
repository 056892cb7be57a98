// What the window tests share. GuiTestMain.cpp starts the real application
// (its OnInit included) under the toolkit's event loop and runs the tests
// inside it; an unexpected modal dialog, a toolkit assertion or a GTK
// critical warning fails the running test.
#ifndef QUORRIN_TESTS_GUITEST_H
#define QUORRIN_TESTS_GUITEST_H

#include "CommandEnumApp.h"
#include "CommandEnumFrame.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/statusbr.h>
#include <wx/string.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <ostream>
#include <string>
#include <utility>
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
    return *App().GetFrame();
}

inline LogWindow* LogControl()
{
    return App().GetLogWindow();
}

inline wxTextCtrl* InputControl()
{
    return App().GetInputControl();
}

inline wxString LogText()
{
    return LogControl()->GetValue();
}

inline const ScanState& State()
{
    return App().GetState();
}

// The state as a test sets it up without a load.
struct AppStateForTests
{
    static void Replace(wxString fileName, std::string commandList, int commandCount)
    {
        App().m_state.Replace(fileName, std::move(commandList), commandCount);
    }
};

// The texts of both status fields.
inline std::pair<wxString, wxString> StatusTexts()
{
    wxStatusBar* status = Frame().GetStatusBar();
    return {status->GetStatusText(0), status->GetStatusText(1)};
}

// Input events, GTK's layout and its choosers act at later turns of the event
// loop: turns it until done holds, at most tries times, step ms apart.
template <typename Done>
bool YieldUntil(Done done, int tries, int stepMs)
{
    for (int i = 0; i < tries && !done(); ++i)
    {
        wxMilliSleep(stepMs);
        wxYield();
    }
    return done();
}

// Without a window manager the X server sends keys to the window under the
// pointer: moves the pointer just inside window.
inline void PointAt(wxWindow* window)
{
    const wxPoint target = window->GetScreenRect().GetTopLeft() + wxPoint(5, 5);
    wxUIActionSimulator().MouseMove(target);
    EXPECT_TRUE(YieldUntil([target] { return wxGetMousePosition() == target; }, 500, 2));
}

// What the toolkit reported through its own log since the last call, in
// place of the message boxes it would show a user.
std::vector<wxString> TakeToolkitMessages();

#endif
