/*
 * Gives UI Automation clients the log as a read-only text document. LogTextPatternMsw::Answer
 * hands Windows a LogProvider, which clients ask for properties and for LogRange objects, and
 * ranges then read, search, move, select and scroll the log. Providers and ranges are reference
 * counted and can outlive the window, so each range reaches the log through its provider, whose
 * pointer turns null on Disconnect; code that needs the window checks that first and answers
 * kNotAvailable. Appends and caret moves travel the other way, as events raised on the same
 * provider.
 */
#include "LogTextPatternMsw.h"

#include "LogTextUnitsMsw.h"
#include "LogWindow.h"

#include <windows.h>

#include "UiaCoreMsw.h"
#include "UiaText.h"

#include <ole2.h>
#include <uiautomationclient.h>

#include <algorithm>
#include <vector>

constexpr long kUiaRootObjectId = -25;
constexpr int kTextChangedEvent = 20015;          // kTextChangedEvent
constexpr int kTextSelectionChangedEvent = 20014; // kTextSelectionChangedEvent
constexpr int kIsReadOnlyAttribute = 40015;       // kIsReadOnlyAttribute
constexpr int kDocumentControlType = 50030;       // kDocumentControlType
constexpr int kFullDescriptionProperty = 30159;   // UIA_FullDescriptionPropertyId

namespace
{

constexpr HRESULT kNotAvailable = static_cast<HRESULT>(0x80040201);     // UIA_E_ELEMENTNOTAVAILABLE
constexpr HRESULT kInvalidOperation = static_cast<HRESULT>(0x80131509); // UIA_E_INVALIDOPERATION

// Our own ranges are known by this interface identity.
const IID kLogRangeId = {
    0x6f3c2a61, 0x58d4, 0x4e0b, {0x9a, 0x1e, 0x3b, 0x52, 0x7c, 0x90, 0x11, 0xd4}};

class LogProvider;

// A stretch of the log held as two byte positions, with m_start never above m_end. The positions
// are plain numbers that do not follow changes of the text, so methods that read the log call
// Clamp before using them.
class LogRange final : public Counted<ITextRangeProvider>
{
public:
    LogRange(LogProvider* provider, int start, int end);
    ~LogRange() override;
    LogRange(const LogRange&) = delete;
    LogRange& operator=(const LogRange&) = delete;

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override
    {
        // Answering kLogRangeId is what lets Ours tell these ranges from other implementations of
        // the interface.
        if (id == __uuidof(IUnknown) || id == __uuidof(ITextRangeProvider) || id == kLogRangeId)
        {
            *object = static_cast<ITextRangeProvider*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }

    // ITextRangeProvider
    HRESULT STDMETHODCALLTYPE Clone(ITextRangeProvider** clone) override;
    HRESULT STDMETHODCALLTYPE Compare(ITextRangeProvider* range, BOOL* same) override;
    HRESULT STDMETHODCALLTYPE CompareEndpoints(TextPatternRangeEndpoint endpoint,
                                               ITextRangeProvider* target,
                                               TextPatternRangeEndpoint targetEndpoint,
                                               int* compared) override;
    HRESULT STDMETHODCALLTYPE ExpandToEnclosingUnit(TextUnit unit) override;
    // Success with a null range tells the client that no text with the attribute was found.
    HRESULT STDMETHODCALLTYPE FindAttribute(TEXTATTRIBUTEID, VARIANT, BOOL,
                                            ITextRangeProvider** found) override
    {
        *found = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE FindText(BSTR text, BOOL backward, BOOL ignoreCase,
                                       ITextRangeProvider** found) override;
    HRESULT STDMETHODCALLTYPE GetAttributeValue(TEXTATTRIBUTEID attribute, VARIANT* value) override;
    HRESULT STDMETHODCALLTYPE GetBoundingRectangles(SAFEARRAY** rectangles) override;
    HRESULT STDMETHODCALLTYPE GetEnclosingElement(IRawElementProviderSimple** element) override;
    HRESULT STDMETHODCALLTYPE GetText(int maxLength, BSTR* text) override;
    HRESULT STDMETHODCALLTYPE Move(TextUnit unit, int count, int* moved) override;
    HRESULT STDMETHODCALLTYPE MoveEndpointByUnit(TextPatternRangeEndpoint endpoint, TextUnit unit,
                                                 int count, int* moved) override;
    HRESULT STDMETHODCALLTYPE MoveEndpointByRange(TextPatternRangeEndpoint endpoint,
                                                  ITextRangeProvider* target,
                                                  TextPatternRangeEndpoint targetEndpoint) override;
    HRESULT STDMETHODCALLTYPE Select() override;
    // The log has one selection, as get_SupportedTextSelection tells clients, so it can be
    // replaced through Select but not added to or reduced.
    HRESULT STDMETHODCALLTYPE AddToSelection() override { return kInvalidOperation; }
    HRESULT STDMETHODCALLTYPE RemoveFromSelection() override { return kInvalidOperation; }
    HRESULT STDMETHODCALLTYPE ScrollIntoView(BOOL alignToTop) override;
    // No children is told as an empty array, not as null; null here means the allocation failed.
    HRESULT STDMETHODCALLTYPE GetChildren(SAFEARRAY** children) override
    {
        *children = ::SafeArrayCreateVector(VT_UNKNOWN, 0, 0);
        return *children ? S_OK : E_OUTOFMEMORY;
    }

private:
    LogWindow* Log() const;
    // Start and end within the text as it is now.
    void Clamp();
    // Returns the LogRange behind an interface pointer, or null for a null pointer or a foreign
    // range, which callers turn into E_INVALIDARG. No reference is passed on, so the result is
    // good only while the caller's own pointer is.
    static LogRange* Ours(ITextRangeProvider* range)
    {
        void* ours = nullptr;
        if (!range || FAILED(range->QueryInterface(kLogRangeId, &ours)))
            return nullptr;
        range->Release(); // the caller holds it
        // QueryInterface stored an ITextRangeProvider pointer in the void pointer, so the cast
        // must go back through that type before going down to LogRange.
        return static_cast<LogRange*>(static_cast<ITextRangeProvider*>(ours));
    }
    // Returns a reference, so the Move methods can write the chosen end through it.
    int& Endpoint(TextPatternRangeEndpoint endpoint)
    {
        return endpoint == TextPatternRangeEndpoint_Start ? m_start : m_end;
    }

    LogProvider* const m_provider;
    int m_start;
    int m_end;
};

// The element that stands for the log window, together with its text pattern. Clients may keep
// references after the window is gone, which is why the window pointer can be cleared while the
// object lives on.
class LogProvider final : public Counted<IRawElementProviderSimple, ITextProvider2>
{
public:
    LogProvider(LogWindow& log, const Uia& uia) : m_log(&log), m_uia(uia) {}

    LogWindow* Log() const { return m_log; }
    const Uia& Calls() const { return m_uia; }
    // From here on, the methods that need the window answer kNotAvailable, as do the ranges
    // already given out, since they fetch the window from here at each use.
    void Disconnect() { m_log = nullptr; }

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override
    {
        // Both base interfaces contain an IUnknown. COM compares objects by that pointer, so it
        // must come from the same base each time, here IRawElementProviderSimple.
        if (id == __uuidof(IUnknown) || id == __uuidof(IRawElementProviderSimple))
            *object = static_cast<IRawElementProviderSimple*>(this);
        else if (id == __uuidof(ITextProvider) || id == __uuidof(ITextProvider2))
            *object = static_cast<ITextProvider2*>(this);
        else
        {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }

    // IRawElementProviderSimple
    HRESULT STDMETHODCALLTYPE get_ProviderOptions(ProviderOptions* options) override
    {
        // Calls come on the GUI thread, where the control lives.
        *options = static_cast<ProviderOptions>(ProviderOptions_ServerSideProvider |
                                                ProviderOptions_UseComThreading);
        return S_OK;
    }
    // An unsupported pattern is not an error: the answer is success with a null provider. Both
    // text patterns get the same object, because ITextProvider2 extends ITextProvider.
    HRESULT STDMETHODCALLTYPE GetPatternProvider(PATTERNID pattern, IUnknown** provider) override
    {
        *provider = nullptr;
        if (!m_log)
            return kNotAvailable;
        if (pattern == UIA_TextPatternId || pattern == UIA_TextPattern2Id)
        {
            *provider = static_cast<ITextProvider2*>(this);
            AddRef();
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetPropertyValue(PROPERTYID property, VARIANT* value) override;
    // The host provider is Windows' own element for the window handle; it supplies what
    // GetPropertyValue leaves empty.
    HRESULT STDMETHODCALLTYPE get_HostRawElementProvider(IRawElementProviderSimple** host) override
    {
        *host = nullptr;
        if (!m_log)
            return kNotAvailable;
        return m_uia.hostProviderFromHwnd(static_cast<HWND>(m_log->GetHandle()), host);
    }

    // ITextProvider
    HRESULT STDMETHODCALLTYPE GetSelection(SAFEARRAY** ranges) override
    {
        *ranges = nullptr;
        if (!m_log)
            return kNotAvailable;
        return OneRange(new LogRange(this, m_log->GetSelectionStart(), m_log->GetSelectionEnd()),
                        ranges);
    }
    HRESULT STDMETHODCALLTYPE GetVisibleRanges(SAFEARRAY** ranges) override
    {
        *ranges = nullptr;
        if (!m_log)
            return kNotAvailable;
        const int first = m_log->GetFirstVisibleLine();
        const int last = first + m_log->LinesOnScreen();
        const int end = last < m_log->GetLineCount() ? m_log->PositionFromLine(last)
                                                     : m_log->GetLength();
        return OneRange(new LogRange(this, m_log->PositionFromLine(first), end), ranges);
    }
    HRESULT STDMETHODCALLTYPE RangeFromChild(IRawElementProviderSimple*,
                                             ITextRangeProvider** range) override
    {
        *range = nullptr;
        return E_INVALIDARG; // the log has no children
    }
    // UI Automation gives the point in screen coordinates, while the control looks up positions in
    // client ones. The result is an empty range at the position found.
    HRESULT STDMETHODCALLTYPE RangeFromPoint(UiaPoint point, ITextRangeProvider** range) override
    {
        *range = nullptr;
        if (!m_log)
            return kNotAvailable;
        const wxPoint at = m_log->ScreenToClient(
            wxPoint(static_cast<int>(point.x), static_cast<int>(point.y)));
        const int position = m_log->PositionFromPoint(at);
        *range = new LogRange(this, position, position);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_DocumentRange(ITextRangeProvider** range) override
    {
        *range = nullptr;
        if (!m_log)
            return kNotAvailable;
        *range = new LogRange(this, 0, m_log->GetLength());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_SupportedTextSelection(SupportedTextSelection* supported) override
    {
        *supported = SupportedTextSelection_Single;
        return S_OK;
    }

    // ITextProvider2
    HRESULT STDMETHODCALLTYPE RangeFromAnnotation(IRawElementProviderSimple*,
                                                  ITextRangeProvider** range) override
    {
        *range = nullptr;
        return E_INVALIDARG;
    }
    // The caret is told as an empty range; active says whether the log has the keyboard focus.
    HRESULT STDMETHODCALLTYPE GetCaretRange(BOOL* active, ITextRangeProvider** range) override
    {
        *range = nullptr;
        if (!m_log)
            return kNotAvailable;
        *active = m_log->HasFocus();
        const int caret = m_log->GetCurrentPos();
        *range = new LogRange(this, caret, caret);
        return S_OK;
    }

private:
    // Takes over the caller's reference to range and releases it on both paths, so callers can
    // pass a new object straight in.
    static HRESULT OneRange(LogRange* range, SAFEARRAY** ranges)
    {
        *ranges = ::SafeArrayCreateVector(VT_UNKNOWN, 0, 1);
        if (!*ranges)
        {
            range->Release();
            return E_OUTOFMEMORY;
        }
        LONG index = 0;
        // For VT_UNKNOWN the interface pointer itself is passed, not its address, and the array
        // adds a reference of its own.
        const HRESULT put = ::SafeArrayPutElement(*ranges, &index, static_cast<IUnknown*>(range));
        range->Release(); // the array holds its own
        return put;
    }

    LogWindow* m_log;
    const Uia& m_uia;
};

// Fills value for the properties known here. Others leave it VT_EMPTY with S_OK, which sends UI
// Automation on to the host provider. Strings are allocated as BSTRs that the receiver of the
// variant frees.
HRESULT LogProvider::GetPropertyValue(PROPERTYID property, VARIANT* value)
{
    ::VariantInit(value);
    if (!m_log)
        return kNotAvailable;
    const auto text = [value](const wxString& string) {
        value->vt = VT_BSTR;
        value->bstrVal = ::SysAllocStringLen(string.wc_str(), static_cast<UINT>(string.length()));
    };
    const auto flag = [value](bool on) {
        value->vt = VT_BOOL;
        value->boolVal = on ? VARIANT_TRUE : VARIANT_FALSE;
    };
    switch (property)
    {
    case UIA_ControlTypePropertyId:
        value->vt = VT_I4;
        value->lVal = kDocumentControlType;
        break;
    case UIA_NamePropertyId:
        text("Log");
        break;
    // Both properties carry the margin's description of the caret's line, so the answer changes as
    // the caret moves to another line.
    case UIA_HelpTextPropertyId:
    case kFullDescriptionProperty:
        text(m_log->GetCommandMargin().Describe(m_log->LineFromPosition(m_log->GetCurrentPos())));
        break;
    case UIA_IsKeyboardFocusablePropertyId:
    case UIA_IsTextPatternAvailablePropertyId:
        flag(true);
        break;
    case UIA_HasKeyboardFocusPropertyId:
        flag(m_log->HasFocus());
        break;
    default:
        break; // the host's (the window's own) answer
    }
    return S_OK;
}

// Accepts the two positions in either order: 9 and 4 become the range 4 to 9. The reference taken
// on the provider keeps it alive for as long as the range exists, and the destructor gives it
// back.
LogRange::LogRange(LogProvider* provider, int start, int end)
    : m_provider(provider),
      m_start(std::min(start, end)),
      m_end(std::max(start, end))
{
    m_provider->AddRef();
}

LogRange::~LogRange()
{
    m_provider->Release();
}

LogWindow* LogRange::Log() const
{
    return m_provider->Log();
}

// Needs a connected log, so callers test Log() first. The start is limited before the end because
// it is the end's lower bound, which keeps the two in order. A range 50 to 80 becomes 50 to 60 in
// a text of 60 bytes, and 30 to 30 in one of 30.
void LogRange::Clamp()
{
    const int length = Log()->GetLength();
    m_start = std::clamp(m_start, 0, length);
    m_end = std::clamp(m_end, m_start, length);
}

HRESULT LogRange::Clone(ITextRangeProvider** clone)
{
    *clone = new LogRange(m_provider, m_start, m_end);
    return S_OK;
}

// Two ranges are the same when their stored positions are equal; neither is clamped first. A
// foreign range gives false along with E_INVALIDARG.
HRESULT LogRange::Compare(ITextRangeProvider* range, BOOL* same)
{
    const LogRange* other = Ours(range);
    *same = other && other->m_start == m_start && other->m_end == m_end;
    return other ? S_OK : E_INVALIDARG;
}

// The result is a difference in bytes whose sign gives the order: an end at 4 against a target at
// 9 gives -5, meaning it comes first.
HRESULT LogRange::CompareEndpoints(TextPatternRangeEndpoint endpoint, ITextRangeProvider* target,
                                   TextPatternRangeEndpoint targetEndpoint, int* compared)
{
    LogRange* other = Ours(target);
    if (!other)
        return E_INVALIDARG;
    *compared = Endpoint(endpoint) - other->Endpoint(targetEndpoint);
    return S_OK;
}

HRESULT LogRange::ExpandToEnclosingUnit(TextUnit unit)
{
    if (!Log())
        return kNotAvailable;
    Clamp();
    const LogTextUnits units(*Log(), unit);
    // The start must move first, since the end is taken as the next boundary after the new start.
    // The old end plays no part, so a range over several units shrinks to the one its start is in.
    m_start = units.StartOf(m_start);
    m_end = units.Next(m_start);
    return S_OK;
}

HRESULT LogRange::FindText(BSTR text, BOOL backward, BOOL ignoreCase, ITextRangeProvider** found)
{
    *found = nullptr;
    if (!Log())
        return kNotAvailable;
    Clamp();
    const wxString wanted(text, ::SysStringLen(text));
    int end = 0;
    const int flags = ignoreCase ? 0 : wxSTC_FIND_MATCHCASE;
    // Searching backwards passes the range's ends swapped, which makes Scintilla look from the end
    // towards the start.
    const int at = backward ? Log()->FindText(m_end, m_start, wanted, flags, &end)
                            : Log()->FindText(m_start, m_end, wanted, flags, &end);
    // A match must lie wholly within the range. Without one, found stays null and the call still
    // succeeds.
    if (at >= 0 && end <= m_end)
        *found = new LogRange(m_provider, at, end);
    return S_OK;
}

HRESULT LogRange::GetAttributeValue(TEXTATTRIBUTEID attribute, VARIANT* value)
{
    ::VariantInit(value);
    if (!Log())
        return kNotAvailable;
    if (attribute == kIsReadOnlyAttribute)
    {
        value->vt = VT_BOOL;
        value->boolVal = VARIANT_TRUE;
        return S_OK;
    }
    // Other attributes are answered with UI Automation's reserved object for "not supported",
    // which clients recognise by its identity; an empty variant would not say that.
    value->vt = VT_UNKNOWN;
    return m_provider->Calls().getReservedNotSupportedValue(&value->punkVal);
}

HRESULT LogRange::GetBoundingRectangles(SAFEARRAY** rectangles)
{
    *rectangles = nullptr;
    LogWindow* log = Log();
    if (!log)
        return kNotAvailable;
    Clamp();
    // One rectangle per line of the range that is on screen, in screen pixels.
    const int first = std::max(log->LineFromPosition(m_start), log->GetFirstVisibleLine());
    const int last = std::min(log->LineFromPosition(m_end),
                              log->GetFirstVisibleLine() + log->LinesOnScreen());
    std::vector<double> values;
    for (int line = first; line <= last; ++line)
    {
        const int from = std::max(m_start, log->PositionFromLine(line));
        const int to = std::min(m_end, log->GetLineEndPosition(line));
        // Skips lines of which the range covers no text, but keeps an empty range, so that a caret
        // still has a place. A range 10 to 20 gives nothing for a line starting at 20, while the
        // empty range 20 to 20 gives a rectangle one pixel wide there.
        if (from > to || (from == to && m_start != m_end))
            continue;
        const wxPoint left = log->ClientToScreen(log->PointFromPosition(from));
        const wxPoint right = log->ClientToScreen(log->PointFromPosition(to));
        // Four numbers go in for each rectangle: left, top, width and height, the order in which
        // clients read the flat array.
        values.insert(values.end(),
                      {double(left.x), double(left.y), double(std::max(1, right.x - left.x)),
                       double(log->TextHeight(line))});
    }
    *rectangles = ::SafeArrayCreateVector(VT_R8, 0, static_cast<ULONG>(values.size()));
    if (!*rectangles)
        return E_OUTOFMEMORY;
    for (LONG i = 0; i < static_cast<LONG>(values.size()); ++i)
        ::SafeArrayPutElement(*rectangles, &i, &values[static_cast<std::size_t>(i)]);
    return S_OK;
}

// Needs no window: after Disconnect the provider is still returned, and itself reports that the
// element is gone.
HRESULT LogRange::GetEnclosingElement(IRawElementProviderSimple** element)
{
    *element = static_cast<IRawElementProviderSimple*>(m_provider);
    m_provider->AddRef();
    return S_OK;
}

HRESULT LogRange::GetText(int maxLength, BSTR* text)
{
    *text = nullptr;
    if (!Log())
        return kNotAvailable;
    Clamp();
    wxString shown = Log()->GetTextRange(m_start, m_end);
    // A negative maxLength means no limit. The cut is made on the converted string and not on the
    // byte positions, so it cannot split a UTF-8 sequence of the log.
    if (maxLength >= 0 && shown.length() > static_cast<std::size_t>(maxLength))
        shown.Truncate(static_cast<std::size_t>(maxLength));
    *text = ::SysAllocStringLen(shown.wc_str(), static_cast<UINT>(shown.length()));
    return *text ? S_OK : E_OUTOFMEMORY;
}

// Moves the whole range by units and reports the steps really made, negative for backward ones. An
// empty range stays empty; another one is first aligned to its unit's start and ends up covering
// one unit. Take units starting at 0, 4 and 9 in a text of length 12. The range 4 to 9 moved by 5
// steps to 9 and stops there, giving 9 to 12 with moved 1. Moved by -1 it becomes 0 to 4.
HRESULT LogRange::Move(TextUnit unit, int count, int* moved)
{
    *moved = 0;
    if (!Log())
        return kNotAvailable;
    Clamp();
    const LogTextUnits units(*Log(), unit);
    const bool degenerate = m_start == m_end;
    int at = degenerate ? m_start : units.StartOf(m_start);
    for (; *moved < count; ++*moved)
    {
        const int next = units.Next(at);
        // A range that is not empty must not start at the text's end, where no unit would be left
        // to cover; an empty one may go there.
        if (next == at || (next == units.Length() && !degenerate))
            break;
        at = next;
    }
    for (; *moved > count && at > 0; --*moved)
        at = units.Previous(at);
    m_start = at;
    m_end = degenerate ? at : units.Next(at);
    return S_OK;
}

// Moves one end by units, stopping at the text's start or end, and reports the steps really made.
// The sign of count decides which of the two loops runs.
HRESULT LogRange::MoveEndpointByUnit(TextPatternRangeEndpoint endpoint, TextUnit unit, int count,
                                     int* moved)
{
    *moved = 0;
    if (!Log())
        return kNotAvailable;
    Clamp();
    const LogTextUnits units(*Log(), unit);
    int& at = Endpoint(endpoint);
    for (; *moved < count && at < units.Length(); ++*moved)
        at = units.Next(at);
    for (; *moved > count && at > 0; --*moved)
        at = units.Previous(at);
    // The other end follows an endpoint moved past it.
    if (m_start > m_end)
        (endpoint == TextPatternRangeEndpoint_Start ? m_end : m_start) = at;
    return S_OK;
}

// Works on the stored numbers alone, so it needs no window and does not clamp; the methods that
// read text do that later.
HRESULT LogRange::MoveEndpointByRange(TextPatternRangeEndpoint endpoint, ITextRangeProvider* target,
                                      TextPatternRangeEndpoint targetEndpoint)
{
    LogRange* other = Ours(target);
    if (!other)
        return E_INVALIDARG;
    int& at = Endpoint(endpoint);
    at = other->Endpoint(targetEndpoint);
    if (m_start > m_end)
        (endpoint == TextPatternRangeEndpoint_Start ? m_end : m_start) = at;
    return S_OK;
}

HRESULT LogRange::Select()
{
    if (!Log())
        return kNotAvailable;
    Clamp();
    // The caret lands at the range's end. When this changes the caret or the anchor,
    // LogEvents::OnUpdateUi notices and reports it through SelectionMoved.
    Log()->SetSelection(m_start, m_end);
    return S_OK;
}

HRESULT LogRange::ScrollIntoView(BOOL alignToTop)
{
    if (!Log())
        return kNotAvailable;
    Clamp();
    const int start = Log()->LineFromPosition(m_start);
    const int end = Log()->LineFromPosition(m_end);
    Log()->SetFirstVisibleLine(alignToTop ? start : std::max(0, end - Log()->LinesOnScreen() + 1));
    return S_OK;
}

// Ties one log window to its provider for as long as the window's accessibility lasts. It holds a
// counted reference to the provider, but plain references to the log and the UI Automation calls,
// which must both outlive it.
class LogTextPatternMsw final : public LogTextPattern
{
public:
    LogTextPatternMsw(LogWindow& log, const Uia& uia)
        : m_log(log),
          m_uia(uia),
          m_provider(new LogProvider(log, uia))
    {
    }
    ~LogTextPatternMsw() override
    {
        // Comes first, so that a request arriving during the calls below no longer reaches the
        // window.
        m_provider->Disconnect();
        // UI Automation lets go of what it was given for the window (Wine's
        // fails when it was given nothing).
        if (m_answered)
            m_uia.returnRawElementProvider(static_cast<HWND>(m_log.GetHandle()), 0, 0, nullptr);
        // The pointer may be null, so it is tested before the call.
        if (m_uia.disconnectProvider)
            m_uia.disconnectProvider(m_provider);
        // Comes last, as the call above still uses the provider. Clients holding references can
        // keep the object alive beyond this.
        m_provider->Release();
    }

    bool Answer(WXWPARAM wParam, WXLPARAM lParam, WXLRESULT* result) override
    {
        // The cast to a 32-bit long makes the comparison hold whether or not lParam was
        // sign-extended: 0xFFFFFFE7 also becomes -25. Other object ids, such as those of MSAA, are
        // left to the caller by returning false.
        if (static_cast<long>(lParam) != kUiaRootObjectId)
            return false;
        *result = m_uia.returnRawElementProvider(static_cast<HWND>(m_log.GetHandle()), wParam,
                                                 lParam, m_provider);
        // Tells the destructor that Windows was given something to let go of.
        m_answered = true;
        return true;
    }
    void TextAppended() override { Raise(kTextChangedEvent); }
    void SelectionMoved() override { Raise(kTextSelectionChangedEvent); }
    IRawElementProviderSimple* Provider() const override { return m_provider; }

private:
    // Runs at each append and caret move, so the event is raised only when some client listens.
    void Raise(EVENTID event)
    {
        if (m_uia.clientsAreListening())
            m_uia.raiseAutomationEvent(m_provider, event);
    }

    LogWindow& m_log;
    const Uia& m_uia;
    LogProvider* const m_provider;
    bool m_answered = false;
};

} // namespace

// Returns null when the UI Automation calls cannot be had; LogEvents tests for that before each
// use, and the MSAA side works without it.
std::unique_ptr<LogTextPattern> LogTextPattern::Make(LogWindow& log)
{
    const Uia* uia = Uia::Get();
    if (!uia)
        return nullptr;
    return std::make_unique<LogTextPatternMsw>(log, *uia);
}
