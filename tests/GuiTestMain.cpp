// The one main of the window tests: see GuiTest.h.
#include "GuiTest.h"

#include <gtest/gtest.h>

#include <glib.h>
#include <wx/dialog.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/modalhook.h>

namespace
{

// CapturingLog appends here and TakeToolkitMessages empties it; no step between tests clears it,
// so messages a test leaves untaken reach the next caller.
std::vector<wxString> g_toolkitMessages;

class CapturingLog : public wxLog
{
protected:
    void DoLogTextAtLevel(wxLogLevel, const wxString& message) override
    {
        g_toolkitMessages.push_back(message);
    }
};

// Runs after any hook a test installs for the dialog it expects, so it sees
// only the dialogs nobody expected. Cancelling keeps the run from hanging.
class UnexpectedDialogHook : public wxModalDialogHook
{
protected:
    int Enter(wxDialog* dialog) override
    {
        // Any result other than wxID_NONE makes ShowModal return it at once without showing the
        // dialog.
        ADD_FAILURE() << "unexpected modal dialog \"" << dialog->GetTitle().utf8_string() << "\"";
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
};

void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                  const wxString& msg)
{
    ADD_FAILURE_AT(file.utf8_string().c_str(), line)
        << "toolkit assertion in " << func.utf8_string() << ": " << cond.utf8_string() << " "
        << msg.utf8_string();
}

void FailOnGtkCritical(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer)
{
    ADD_FAILURE() << (domain ? domain : "") << "-CRITICAL: " << message;
    g_log_default_handler(domain, level, message, nullptr);
}

} // namespace

std::vector<wxString> TakeToolkitMessages()
{
    // The swap leaves the shared list empty, so each message is handed out once.
    std::vector<wxString> messages;
    messages.swap(g_toolkitMessages);
    return messages;
}

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    // Listing tests needs no toolkit, so it works without a display.
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();

    wxSetAssertHandler(FailOnAssert);
    // The instance must be set before wxEntryStart, which would otherwise create an application
    // object itself.
    auto* app = new CommandEnumApp;
    wxApp::SetInstance(app);
    if (!wxEntryStart(argc, argv))
    {
        std::fprintf(stderr, "cannot start the toolkit: is there a display?\n");
        return 1;
    }
    // GLib passes a message on only if its whole level fits the mask, so without the fatal flag
    // criticals marked fatal would miss this handler.
    g_log_set_handler("Gtk", static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_FLAG_FATAL),
                      FailOnGtkCritical, nullptr);
    // SetActiveTarget hands back the previous target, which the caller then owns.
    delete wxLog::SetActiveTarget(new CapturingLog);
    UnexpectedDialogHook unexpectedDialogs;
    unexpectedDialogs.Register();

    // Stays 1, a failure, if OnInit refuses to start.
    int result = 1;
    if (app->CallOnInit())
    {
        // Queued here and run once OnRun starts the event loop; result outlives the call because
        // OnRun returns within this scope.
        app->CallAfter([&result, app] {
            result = RUN_ALL_TESTS();
            // Destroying the last top-level window ends the loop, but with none left it has to be
            // ended explicitly.
            if (wxTopLevelWindows.empty())
                app->ExitMainLoop();
            else
                for (wxWindow* window : wxTopLevelWindows)
                    window->Destroy();
        });
        app->OnRun();
    }
    unexpectedDialogs.Unregister();
    app->OnExit();
    wxEntryCleanup();
    return result;
}
