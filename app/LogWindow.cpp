#include "LogWindow.h"

#include <wx/settings.h>

#ifdef __WXMSW__
#include <wx/msw/wrapwin.h>
#endif

#include <climits>
#include <new>

LogWindow::LogWindow(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                     const wxString& name)
    : wxStyledTextCtrl(parent, id, pos, size, wxBORDER_THEME, name),
      m_commandMargin(*this)
{
    // The look of the toolkit's own text views.
    StyleSetFont(wxSTC_STYLE_DEFAULT, wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    StyleSetForeground(wxSTC_STYLE_DEFAULT, wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));
    StyleSetBackground(wxSTC_STYLE_DEFAULT, wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
    StyleClearAll();
    SetSelBackground(true, wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT));
    SetSelForeground(true, wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT));
    for (int margin = 0; margin <= wxSTC_MAX_MARGIN; ++margin)
        SetMarginWidth(margin, 0);
    SetMarginLeft(3);
    // The caret and its line show only while the log has the focus, as in a
    // read-only text view; the caret does not blink.
    SetCaretPeriod(0);
    SetCaretWidth(2);
    SetCaretForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));
    SetCaretLineBackground(CaretLineColour());
    ShowCaretLine(false);

    // Wrapping would lay out every line to count its rows.
    SetWrapMode(wxSTC_WRAP_NONE);
    // The scroll bar reaches as far as the longest line seen so far.
    SetScrollWidth(1);
    SetScrollWidthTracking(true);
    // An undo history would hold a second copy of the log, and modification
    // events a third, converted, of each append.
    SetUndoCollection(false);
    SetModEventMask(0);
    SetReadOnly(true);

    // Tab leaves the log, as it leaves a read-only text control, rather than
    // going to Scintilla, which keeps it.
    Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) {
        const int modifiers = event.GetModifiers();
        if (event.GetKeyCode() != WXK_TAB || (modifiers != wxMOD_NONE && modifiers != wxMOD_SHIFT))
            event.Skip();
        else
            Navigate(modifiers == wxMOD_SHIFT ? wxNavigationKeyEvent::IsBackward
                                              : wxNavigationKeyEvent::IsForward);
    });

    Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& event) {
        ShowCaretLine(true);
        event.Skip();
    });
    Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
        ShowCaretLine(false);
        event.Skip();
    });
    // Shift turns the wheel sideways, as GTK's views do: down scrolls right.
    Bind(wxEVT_MOUSEWHEEL, [](wxMouseEvent& event) {
        if (event.GetWheelAxis() == wxMOUSE_WHEEL_VERTICAL && event.GetModifiers() == wxMOD_SHIFT)
        {
            event.m_wheelAxis = wxMOUSE_WHEEL_HORIZONTAL;
            event.m_wheelRotation = -event.m_wheelRotation;
        }
        event.Skip();
    });

    m_accessibility = MakeLogAccessible(*this);
}

LogWindow::~LogWindow() = default;

// A tint of the selection's colour on the background, as a light or dark
// theme has them.
wxColour LogWindow::CaretLineColour()
{
    const wxColour back = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
    const wxColour tint = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
    const auto mix = [](unsigned char b, unsigned char t) {
        return static_cast<unsigned char>((b * 4 + t) / 5);
    };
    return wxColour(mix(back.Red(), tint.Red()), mix(back.Green(), tint.Green()),
                    mix(back.Blue(), tint.Blue()));
}

void LogWindow::ShowCaretLine(bool show)
{
    SetCaretStyle(show ? wxSTC_CARETSTYLE_LINE : wxSTC_CARETSTYLE_INVISIBLE);
    SetCaretLineVisible(show);
}

bool LogWindow::Failed()
{
    const int status = GetStatus();
    return status != wxSTC_STATUS_OK && status < wxSTC_STATUS_WARN_START;
}

void LogWindow::StartAgainFromKeptText()
{
    const wxCharBuffer kept = GetTextRangeRaw(0, m_keptLength);
    void* document = CreateDocument();
    SetDocPointer(document);
    ReleaseDocument(document); // the view holds it now
    SetUndoCollection(false);
    AppendTextRaw(kept.data(), m_keptLength);
    SetReadOnly(true);
    m_keptLength = -1;
}

LogWindow& LogWindow::operator<<(const wxString& text)
{
    AppendText(text);
    return *this;
}

void LogWindow::AppendText(const wxString& text)
{
    const wxScopedCharBuffer utf8 = text.utf8_str();
    AppendUtf8({utf8.data(), utf8.length()});
}

void LogWindow::AppendUtf8(std::string_view text)
{
    if (text.size() > static_cast<std::size_t>(INT_MAX))
        throw std::bad_alloc();
    if (m_keptLength >= 0)
        StartAgainFromKeptText();
    const bool selecting = !GetSelectionEmpty();
    const int before = GetLength();
    SetReadOnly(false);
    try
    {
        AppendTextRaw(text.data(), static_cast<int>(text.size()));
    }
    catch (...)
    {
        // Scintilla refuses every later change to a document whose change
        // ran out of memory half-way; the next append starts again from a
        // new document holding what the log held before this one.
        m_keptLength = before;
        SetReadOnly(true);
        throw;
    }
    if (Failed())
    {
        // Where Scintilla caught the failure itself, it may have taken part
        // of the text: the log goes back to what it held.
        SetStatus(wxSTC_STATUS_OK);
        if (GetLength() > before)
            DeleteRange(before, GetLength() - before);
        SetReadOnly(true);
        throw std::bad_alloc();
    }
    SetReadOnly(true);
    // The caret waits at the end, unless it marks what the user selected.
    if (!selecting)
        SetEmptySelection(GetLength());
    SetXOffset(0);
    ScrollToEnd();

    wxCommandEvent changed(wxEVT_TEXT, GetId());
    changed.SetEventObject(this);
    ProcessWindowEvent(changed);
}

void LogWindow::Reserve(std::size_t bytes)
{
    const std::size_t room = static_cast<std::size_t>(INT_MAX) -
                             static_cast<std::size_t>(GetLength());
    Allocate(GetLength() + static_cast<int>(bytes < room ? bytes : room));
    if (Failed())
    {
        SetStatus(wxSTC_STATUS_OK);
        throw std::bad_alloc();
    }
}

bool LogWindow::PositionToXY(long pos, long* x, long* y) const
{
    if (pos < 0 || pos > GetLastPosition())
        return false;
    const int line = LineFromPosition(static_cast<int>(pos));
    if (x)
        *x = pos - PositionFromLine(line);
    if (y)
        *y = line;
    return true;
}

void LogWindow::SetScrollPos(int orient, int pos, bool refresh)
{
    wxStyledTextCtrl::SetScrollPos(orient, pos, refresh);
    // Scintilla follows its scroll bars only through scroll events, which
    // setting the position sends none of; it sets the bars back itself.
    if (orient == wxVERTICAL && pos != GetFirstVisibleLine())
        SetFirstVisibleLine(pos);
    else if (orient == wxHORIZONTAL && pos != GetXOffset())
        SetXOffset(pos);
}

#ifdef __WXMSW__
bool LogWindow::MSWShouldPreProcessMessage(WXMSG* message)
{
    const auto down = [](int key) { return (::GetKeyState(key) & 0x8000) != 0; };
    const bool ctrlOnly = down(VK_CONTROL) && !down(VK_SHIFT) &&
                          !(HIWORD(message->lParam) & KF_ALTDOWN);
    if (message->message == WM_KEYDOWN && ctrlOnly &&
        (message->wParam == 'A' || message->wParam == 'C'))
        return false;
    return wxStyledTextCtrl::MSWShouldPreProcessMessage(message);
}

bool LogWindow::MSWHandleMessage(WXLRESULT* result, WXUINT message, WXWPARAM wParam,
                                 WXLPARAM lParam)
{
    if (message == WM_GETOBJECT && m_accessibility &&
        m_accessibility->AnswerGetObject(wParam, lParam, result))
        return true;
    return wxStyledTextCtrl::MSWHandleMessage(result, message, wParam, lParam);
}
#endif
