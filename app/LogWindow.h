// The log window: the program's read-only output, only ever appended to.
//
// It is Scintilla's text view rather than GTK's. GTK's lays out and shapes
// every line it holds, in idle time but for a minute of CPU with a million
// lines, and past about 490,000 lines draws nothing but black; it also
// breaks long words with a hyphen the text does not hold. This one lays out
// only the lines on screen, scrolls by whole lines, and does not wrap: a long
// line runs on under the horizontal scroll bar, drawn as it is.
//
// Promises: GetValue() is exactly the text appended, in order; every append
// sends wxEVT_TEXT and scrolls to the newest line; the user can scroll,
// select and copy (Ctrl+A selects all) but not change the text, and Tab
// moves on to the next control. While it has the focus its caret and the
// line it is on show. Shift with the wheel scrolls sideways. Positions
// (GetLastPosition, HitTest, PositionToXY) count the bytes of the text in
// UTF-8, as Scintilla does, not its characters. An append or a reservation
// that runs out of memory throws std::bad_alloc and leaves the log as it
// was before it (Scintilla alone would drop that text and every later one).
#ifndef QUORRIN_APP_LOGWINDOW_H
#define QUORRIN_APP_LOGWINDOW_H

#include "Accessibility.h"
#include "CommandMargin.h"

#include <wx/stc/stc.h>

#include <cstddef>
#include <memory>
#include <string_view>

class LogWindow : public wxStyledTextCtrl
{
public:
    LogWindow(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
              const wxString& name);
    ~LogWindow() override;

    // Appends text at the end, as a text control's << does.
    LogWindow& operator<<(const wxString& text);
    void AppendText(const wxString& text) override;
    // The same for text already in UTF-8, as the log holds it.
    void AppendUtf8(std::string_view text);

    // Makes room for about that many more bytes at once, so that a long
    // report appended in slices does not copy the log again and again.
    void Reserve(std::size_t bytes);

    // As a text control's: the end of the text is a position too.
    bool PositionToXY(long pos, long* x, long* y) const override;
    // Scrolls the view there, as a text control's scroll bar does.
    void SetScrollPos(int orient, int pos, bool refresh = true) override;

#ifdef __WXMSW__
    // Windows gives a key to the frame's accelerators before the focused
    // control: Ctrl+A and Ctrl+C are kept for the log, as its text controls
    // keep them and as GTK gives them to the focused control.
    bool MSWShouldPreProcessMessage(WXMSG* message) override;
    // UI Automation asks for the log's provider (Accessibility.h).
    bool MSWHandleMessage(WXLRESULT* result, WXUINT message, WXWPARAM wParam,
                          WXLPARAM lParam) override;
#endif

    // The script lines beside the "COMMAND>> " lines, and where they came from.
    CommandMargin& GetCommandMargin()
    {
        return m_commandMargin;
    }
    const CommandMargin& GetCommandMargin() const
    {
        return m_commandMargin;
    }

    // The background of the caret's line while the log has the focus.
    static wxColour CaretLineColour();

private:
    void ShowCaretLine(bool show);
    // Whether Scintilla has failed a request since its status was cleared.
    bool Failed();
    void StartAgainFromKeptText();

    // After an append that failed inside Scintilla: the length of the text
    // to start again from; -1 otherwise.
    int m_keptLength = -1;

    CommandMargin m_commandMargin;

    // What assistive technology reads (Accessibility.h).
    std::unique_ptr<Accessibility> m_accessibility;
};

#endif
