// The one main of the window tests: see GuiTest.h.
#include "GuiHarness.h"
#include "GuiTest.h"

#ifdef QUORRIN_ACCESSIBILITY_BUS
#include "AccessibilityBus.h"
#endif

#include <gtest/gtest.h>

#ifdef __WXGTK__
#include <glib.h>
#endif

#include <wx/clipbrd.h>
#include <wx/dialog.h>
#include <wx/log.h>
#include <wx/modalhook.h>

namespace
{

// Catches what the toolkit reports outside a test's own checks. Log messages gather in
// g_toolkitMessages until a test takes them, while assertions, GTK criticals and dialogs nobody
// expected are added as failures to the running test. The assert handler is set before the
// application starts, the other catchers from beforeInit, and RunInsideApp then runs the tests as
// its body and gives main its exit code.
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
        ADD_FAILURE() << "unexpected modal dialog \"" << dialog->GetTitle().utf8_string() << "\"";
        // Any value but wxID_NONE keeps the dialog from being shown and becomes the result of its
        // ShowModal.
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

#ifdef __WXGTK__
void FailOnGtkCritical(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer)
{
    ADD_FAILURE() << (domain ? domain : "") << "-CRITICAL: " << message;
    g_log_default_handler(domain, level, message, nullptr);
}
#endif

// Scintilla hands every selection made in the log (keys, a double-click) to
// the primary selection, whose data wxGTK's clipboard keeps past the end of
// the process; letting it go while the toolkit runs leaves leak checking
// nothing of the toolkit's to report.
void ReleasePrimarySelection()
{
    wxTheClipboard->UsePrimarySelection(true);
    if (wxTheClipboard->Open())
    {
        wxTheClipboard->Clear();
        wxTheClipboard->Close();
    }
    wxTheClipboard->UsePrimarySelection(false);
}

} // namespace

std::vector<wxString> TakeToolkitMessages()
{
    std::vector<wxString> messages;
    // The swap leaves the shared list empty, so the next call returns only newer messages.
    messages.swap(g_toolkitMessages);
    return messages;
}

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();

#ifdef QUORRIN_ACCESSIBILITY_BUS
    // The toolkit connects to it as it starts.
    const AccessibilityBus bus;
#endif
    wxSetAssertHandler(FailOnAssert);
    UnexpectedDialogHook unexpectedDialogs;
    GuiRun run;
    run.program = "gui_tests";
    run.beforeInit = [&unexpectedDialogs] {
#ifdef __WXGTK__
        g_log_set_handler("Gtk",
                          static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_FLAG_FATAL),
                          FailOnGtkCritical, nullptr);
#endif
        delete wxLog::SetActiveTarget(new CapturingLog);
        unexpectedDialogs.Register();
    };
    run.body = [](CommandEnumApp&) {
        const int result = RUN_ALL_TESTS();
        ReleasePrimarySelection();
        return result;
    };
    const int result = RunInsideApp(argc, argv, run);
    unexpectedDialogs.Unregister();
    return result;
}
