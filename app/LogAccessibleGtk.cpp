// The log to GTK's accessibility toolkit: a read-only multi-line text named
// "Log" whose AtkText reads the styled-text control's own document; offsets
// count characters, as ATK's do, through a character index of the document.
// Each append is one insertion event; caret and selection moves are told
// as the control reports them, focus as GTK reports it for every widget.
#include "Accessibility.h"
#include "LogCharacterIndex.h"
#include "LogWindow.h"
#include "WidgetAccessibleGtk.h"

#include <wx/stc/stc.h>

#include <algorithm>
#include <string_view>
#include <utility>

namespace
{

using Range = std::pair<std::size_t, std::size_t>;

// UTF-8 continuation bytes have the form 10xxxxxx; any other byte begins a character. In "é", the
// bytes C3 A9, only C3 passes.
bool StartsCharacter(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
}

// As the control's word keys see words: letters, digits, '_' and anything
// beyond ASCII.
bool InWord(char byte)
{
    // Through unsigned char, since a plain char may be signed and bytes from 0x80 up would then
    // compare as negative.
    const auto b = static_cast<unsigned char>(byte);
    // Setting bit 0x20 folds capitals onto small letters: 'A' (0x41) becomes 'a' (0x61), while '@'
    // becomes 0x60 and '[' becomes 0x7B, both just outside the range.
    return b >= 0x80 || b == '_' || (b >= '0' && b <= '9') ||
           ((b | 0x20) >= 'a' && (b | 0x20) <= 'z');
}

// Each log line is one sentence.
bool IsBoundary(std::string_view text, std::size_t byte, AtkTextBoundary boundary)
{
    // Both ends of the text are boundaries of every kind. The searches below rely on this to stop,
    // and the cases below rely on it to read byte - 1 and byte within the text.
    if (byte == 0 || byte >= text.size())
        return true;
    switch (boundary)
    {
    case ATK_TEXT_BOUNDARY_CHAR:
        return StartsCharacter(text[byte]);
    case ATK_TEXT_BOUNDARY_WORD_START:
        return InWord(text[byte]) && !InWord(text[byte - 1]);
    case ATK_TEXT_BOUNDARY_WORD_END:
        return InWord(text[byte - 1]) && !InWord(text[byte]);
    case ATK_TEXT_BOUNDARY_SENTENCE_START:
    case ATK_TEXT_BOUNDARY_LINE_START:
        return text[byte - 1] == '\n';
    case ATK_TEXT_BOUNDARY_SENTENCE_END:
    case ATK_TEXT_BOUNDARY_LINE_END:
        return text[byte] == '\n';
    }
    // A boundary kind not listed above makes each byte a boundary.
    return true;
}

// Segments that end at their boundary, from just after the one before.
bool EndsAtBoundary(AtkTextBoundary boundary)
{
    return boundary == ATK_TEXT_BOUNDARY_WORD_END || boundary == ATK_TEXT_BOUNDARY_SENTENCE_END ||
           boundary == ATK_TEXT_BOUNDARY_LINE_END;
}

// The first boundary strictly after byte, or the end of the text. Moving before testing is what
// makes a search that starts on a boundary go on to the next one.
std::size_t NextBoundary(std::string_view text, std::size_t byte, AtkTextBoundary boundary)
{
    if (byte >= text.size())
        return text.size();
    do
        ++byte;
    while (!IsBoundary(text, byte, boundary));
    return byte;
}

// The last boundary strictly before byte. The test for 0 keeps the unsigned position from wrapping
// round.
std::size_t PreviousBoundary(std::string_view text, std::size_t byte, AtkTextBoundary boundary)
{
    if (byte == 0)
        return 0;
    do
        --byte;
    while (!IsBoundary(text, byte, boundary));
    return byte;
}

// The segment between two boundaries that holds byte, as ATK means it.
Range SegmentAt(std::string_view text, std::size_t byte, AtkTextBoundary boundary)
{
    byte = std::min(byte, text.size());
    // Segments that begin at their boundary: a byte on a boundary belongs to the segment starting
    // there. In "ab\ncd\n" with line starts, byte 3 gives {3, 6} and byte 2 gives {0, 3}, the line
    // break included.
    if (!EndsAtBoundary(boundary))
    {
        const std::size_t start = IsBoundary(text, byte, boundary)
                                      ? byte
                                      : PreviousBoundary(text, byte, boundary);
        return {start, NextBoundary(text, start, boundary)};
    }
    // Segments that end at their boundary: a byte on a boundary closes the segment before it. In
    // "ab\ncd\n" with line ends, byte 2 gives {0, 2}, while byte 3 gives {2, 5}, which begins with
    // the line break.
    const std::size_t start = PreviousBoundary(text, byte, boundary);
    const bool ends = byte > start && IsBoundary(text, byte, boundary);
    return {start, ends ? byte : NextBoundary(text, byte, boundary)};
}

// The segment before the one that holds byte; empty at 0 when that one is the first.
Range SegmentBefore(std::string_view text, std::size_t byte, AtkTextBoundary boundary)
{
    const std::size_t start = SegmentAt(text, byte, boundary).first;
    if (start == 0)
        return {0, 0};
    // With end boundaries, start itself still belongs to the earlier segment; with start
    // boundaries it belongs to the later one, so the search steps one byte back. For line starts
    // in "ab\ncd\n", byte 4 has start 3, and byte 2 leads to {0, 3}.
    return SegmentAt(text, EndsAtBoundary(boundary) ? start : start - 1, boundary);
}

// The segment after the one that holds byte; empty at the end of the text when that one is the
// last.
Range SegmentAfter(std::string_view text, std::size_t byte, AtkTextBoundary boundary)
{
    const std::size_t end = SegmentAt(text, byte, boundary).second;
    if (end >= text.size())
        return {text.size(), text.size()};
    // The mirror of SegmentBefore: with end boundaries, end still belongs to the segment just
    // found, so the search goes one byte further. For line ends in "ab\ncd\n", byte 0 has end 2,
    // and byte 3 leads to {2, 5}.
    return SegmentAt(text, EndsAtBoundary(boundary) ? end + 1 : end, boundary);
}

class LogAccessibleGtk;

// Declared ahead because Accessible() needs the type, while its registration needs the callbacks
// that are defined after the class.
GType LogTextType();

// The ATK callbacks below reach the log through this. They receive an AtkText or AtkObject
// pointer, which is the address of the same GObject instance. The result can be null, so each
// caller tests it.
LogAccessibleGtk* Owner(gpointer object)
{
    return static_cast<LogAccessibleGtk*>(static_cast<OwnedWidgetAccessible*>(object)->owner);
}

// Holds the log by reference and uses it in the destructor too, so the log must outlive this
// object. The ATK object is another matter: it is reference counted and clients may keep it
// longer, which is why its callbacks go through Owner.
class LogAccessibleGtk final : public Accessibility, public WidgetAccessibleSource
{
public:
    // The log's GTK widget must exist already, as its pointer is taken here and kept.
    explicit LogAccessibleGtk(LogWindow& log) : m_log(log), m_widget(log.m_wxwindow)
    {
        SetWidgetAccessible(m_widget, this);
        m_log.Bind(wxEVT_TEXT, &LogAccessibleGtk::OnAppended, this);
        m_log.Bind(wxEVT_STC_UPDATEUI, &LogAccessibleGtk::OnUpdateUi, this);
    }

    ~LogAccessibleGtk() override
    {
        // Events and requests for an accessible are cut off first, so that neither arrives while
        // the object is being released.
        m_log.Unbind(wxEVT_TEXT, &LogAccessibleGtk::OnAppended, this);
        m_log.Unbind(wxEVT_STC_UPDATEUI, &LogAccessibleGtk::OnUpdateUi, this);
        SetWidgetAccessible(m_widget, nullptr);
        if (m_object)
            ReleaseWidgetAccessible(m_object);
    }

    // Made only once assistive technology (or GTK's focus tracking) asks,
    // so that appends cost nothing more until then.
    AtkObject* Accessible() override
    {
        if (!m_object)
        {
            // The index and the last caret and anchor are brought up to date before the object
            // exists, as the event handlers tell only what differs from them. Without this the
            // first append would be announced together with all the text before it.
            Text();
            m_caret = m_log.GetCurrentPos();
            m_anchor = m_log.GetAnchor();
            m_object = NewWidgetAccessible(LogTextType(), m_widget, this);
            atk_object_set_role(m_object, ATK_ROLE_TEXT);
            atk_object_set_name(m_object, "Log");
            DescribeCaretLine();
        }
        return m_object;
    }

    // The whole document, as the control holds it; the index follows it.
    std::string_view Text()
    {
        // The view points into the control's own buffer, so it holds only until the document
        // changes: take it afresh in each call and never store it.
        const std::string_view text(m_log.GetCharacterPointer(),
                                    static_cast<std::size_t>(m_log.GetLength()));
        m_index.Update(text);
        return text;
    }

    int CharacterCount()
    {
        Text();
        return static_cast<int>(m_index.Characters());
    }

    // A negative offset stands for the character count, as ATK uses -1 for the end of the text.
    // The index must already match text, so call Text() first.
    std::size_t ByteOf(std::string_view text, int offset) const
    {
        return m_index.ByteOf(text,
                              offset < 0 ? m_index.Characters() : static_cast<std::size_t>(offset));
    }

    int OffsetOf(std::string_view text, std::size_t byte) const
    {
        return static_cast<int>(m_index.CharacterOf(text, byte));
    }

    // Returns a new string that the caller frees with g_free. A negative start counts as 0, a
    // negative end as the end of the text, and an end before the start gives an empty string
    // rather than a length that wraps round.
    gchar* Copy(int start, int end)
    {
        const std::string_view text = Text();
        const std::size_t from = ByteOf(text, std::max(start, 0));
        const std::size_t to = std::max(from, ByteOf(text, end));
        return g_strndup(text.data() + from, to - from);
    }

    gunichar CharacterAt(int offset)
    {
        const std::string_view text = Text();
        const std::size_t byte = ByteOf(text, offset);
        // At the end of the text there is no character to decode, and the answer is 0.
        return byte < text.size() ? g_utf8_get_char(text.data() + byte) : 0;
    }

    // Shared by the at, before and after queries, which differ only in find. The search runs in
    // bytes; the offsets are turned into characters at the end, so that start and end describe
    // just the text returned.
    gchar* Segment(Range (*find)(std::string_view, std::size_t, AtkTextBoundary), int offset,
                   AtkTextBoundary boundary, gint* start, gint* end)
    {
        const std::string_view text = Text();
        const Range found = find(text, ByteOf(text, offset), boundary);
        *start = OffsetOf(text, found.first);
        *end = OffsetOf(text, found.second);
        return g_strndup(text.data() + found.first, found.second - found.first);
    }

    int CaretOffset() { return OffsetOf(Text(), static_cast<std::size_t>(m_log.GetCurrentPos())); }

    // GotoPos also drops the selection and scrolls the caret into view. The caret signal is not
    // sent here: it follows from the control's update event in OnUpdateUi.
    bool SetCaretOffset(int offset)
    {
        m_log.GotoPos(static_cast<int>(ByteOf(Text(), offset)));
        return true;
    }

    int SelectionCount() { return m_log.GetSelectionEmpty() ? 0 : 1; }

    gchar* Selection(int number, gint* start, gint* end)
    {
        // The control is taken to have one selection at most, so 0 is the only valid number.
        if (number != 0 || m_log.GetSelectionEmpty())
        {
            *start = *end = 0;
            return nullptr;
        }
        const std::string_view text = Text();
        *start = OffsetOf(text, static_cast<std::size_t>(m_log.GetSelectionStart()));
        *end = OffsetOf(text, static_cast<std::size_t>(m_log.GetSelectionEnd()));
        return Copy(*start, *end);
    }

    bool Select(int start, int end)
    {
        const std::string_view text = Text();
        m_log.SetSelection(static_cast<int>(ByteOf(text, start)),
                           static_cast<int>(ByteOf(text, end)));
        return true;
    }

    bool Unselect(int number)
    {
        if (number != 0 || m_log.GetSelectionEmpty())
            return false;
        // The caret stays where it is; only the anchor joins it.
        m_log.SetEmptySelection(m_log.GetCurrentPos());
        return true;
    }

    void CharacterExtents(int offset, gint* x, gint* y, gint* width, gint* height,
                          AtkCoordType coords)
    {
        const int byte = static_cast<int>(ByteOf(Text(), offset));
        const int line = m_log.LineFromPosition(byte);
        const wxPoint at = m_log.PointFromPosition(byte);
        const int next = m_log.PositionAfter(byte);
        // The width of a space serves where no next character on the same line gives a width: at a
        // line break and at the end of the document.
        int across = m_log.TextWidth(wxSTC_STYLE_DEFAULT, " ");
        // PositionAfter steps over a whole character, so the distance between the two points is
        // the character's width even when it takes several bytes.
        if (next > byte && m_log.LineFromPosition(next) == line && m_log.GetCharAt(byte) != '\n')
            across = m_log.PointFromPosition(next).x - at.x;
        const wxPoint screen = m_log.ClientToScreen(at);
        int left = screen.x, top = screen.y;
        ScreenToAtk(m_widget, coords, left, top);
        *x = left;
        *y = top;
        *width = across;
        *height = m_log.TextHeight(line);
    }

    int OffsetAtPoint(int x, int y, AtkCoordType coords)
    {
        AtkToScreen(m_widget, coords, x, y);
        const wxPoint at = m_log.ScreenToClient(wxPoint(x, y));
        // Points outside the client area answer -1; inside it, PositionFromPoint takes the nearest
        // position, so blank space beside a line still gives an offset.
        if (!m_log.GetClientRect().Contains(at))
            return -1;
        return OffsetOf(Text(), static_cast<std::size_t>(m_log.PositionFromPoint(at)));
    }

private:
    // One insertion for each append, however long.
    void OnAppended(wxCommandEvent& event)
    {
        event.Skip();
        if (!m_object)
            return;
        // The count must be read before Text() refreshes the index, for it is still the count from
        // before the append. Going from 100 to 112 characters, the signal carries position 100 and
        // length 12.
        const std::size_t before = m_index.Characters();
        Text();
        if (m_index.Characters() > before)
            g_signal_emit_by_name(m_object, "text-changed::insert", static_cast<gint>(before),
                                  static_cast<gint>(m_index.Characters() - before));
    }

    void OnUpdateUi(wxStyledTextEvent& event)
    {
        event.Skip();
        if (!m_object)
            return;
        const int caret = m_log.GetCurrentPos();
        const int anchor = m_log.GetAnchor();
        // True if there is a selection now or was one at the last update, so that clearing one is
        // told as well. Anchor 5 and caret 9 becoming 9 and 9 sends only the selection signal; a
        // plain move from 3 to 4 sends only the caret signal.
        const bool selected = caret != anchor || m_caret != m_anchor;
        const bool moved = caret != m_caret;
        const bool reselected = selected && (moved || anchor != m_anchor);
        // Stored before anything is signalled, so that a listener calling back in finds the new
        // state.
        m_caret = caret;
        m_anchor = anchor;
        if (moved)
        {
            DescribeCaretLine();
            g_signal_emit_by_name(m_object, "text-caret-moved",
                                  OffsetOf(Text(), static_cast<std::size_t>(caret)));
        }
        if (reselected)
            g_signal_emit_by_name(m_object, "text-selection-changed");
    }

    // A command's script line, as the margin shows it, is the description
    // while the caret is on its line; a reader speaks the focused object's
    // new description.
    void DescribeCaretLine()
    {
        const wxString description = m_log.GetCommandMargin().Describe(
            m_log.LineFromPosition(m_log.GetCurrentPos()));
        // ATK may hold no description yet, and null counts as empty. An unchanged text is not set
        // again, so moving within one line does not make a reader repeat it.
        const char* now = atk_object_get_description(m_object);
        if (description.utf8_string() != (now ? now : ""))
            atk_object_set_description(m_object, description.utf8_str());
    }

    // Borrowed, not owned.
    LogWindow& m_log;
    GtkWidget* const m_widget;
    // Null until the first request; the event handlers take null to mean that nobody listens.
    AtkObject* m_object = nullptr;
    LogCharacterIndex m_index;
    // Caret and anchor as last seen, in bytes as the control counts them; OnUpdateUi compares
    // against them.
    int m_caret = 0;
    int m_anchor = 0;
};

// The class and its text interface, each function through the owner; an
// object whose log is gone answers as an empty one.

AtkStateSet* (*g_widgetStates)(AtkObject*) = nullptr;

// Adds to the states that the parent class reports, so g_widgetStates must have been set by
// LogTextClassInit. The set that the parent returns is passed on to the caller along with its
// reference.
AtkStateSet* RefStateSet(AtkObject* object)
{
    AtkStateSet* states = g_widgetStates(object);
    if (Owner(object))
    {
        atk_state_set_add_state(states, ATK_STATE_MULTI_LINE);
        atk_state_set_add_state(states, ATK_STATE_READ_ONLY);
        atk_state_set_add_state(states, ATK_STATE_SELECTABLE_TEXT);
    }
    return states;
}

void LogTextClassInit(gpointer classData, gpointer)
{
    AtkObjectClass* objectClass = ATK_OBJECT_CLASS(classData);
    // The inherited function is saved before it is replaced; the other way round, RefStateSet
    // would call itself without end.
    g_widgetStates = objectClass->ref_state_set;
    objectClass->ref_state_set = RefStateSet;
}

gchar* GetText(AtkText* text, gint start, gint end)
{
    LogAccessibleGtk* owner = Owner(text);
    return owner ? owner->Copy(start, end) : g_strdup("");
}

gint GetCharacterCount(AtkText* text)
{
    LogAccessibleGtk* owner = Owner(text);
    return owner ? owner->CharacterCount() : 0;
}

gunichar GetCharacterAtOffset(AtkText* text, gint offset)
{
    LogAccessibleGtk* owner = Owner(text);
    return owner ? owner->CharacterAt(offset) : 0;
}

// The answer when the log is gone: an empty range with an allocated string, which the caller can
// free like any other.
gchar* NoSegment(gint* start, gint* end)
{
    *start = *end = 0;
    return g_strdup("");
}

gchar* GetTextAtOffset(AtkText* text, gint offset, AtkTextBoundary boundary, gint* start, gint* end)
{
    LogAccessibleGtk* owner = Owner(text);
    return owner ? owner->Segment(SegmentAt, offset, boundary, start, end) : NoSegment(start, end);
}

gchar* GetTextBeforeOffset(AtkText* text, gint offset, AtkTextBoundary boundary, gint* start,
                           gint* end)
{
    LogAccessibleGtk* owner = Owner(text);
    return owner ? owner->Segment(SegmentBefore, offset, boundary, start, end)
                 : NoSegment(start, end);
}

gchar* GetTextAfterOffset(AtkText* text, gint offset, AtkTextBoundary boundary, gint* start,
                          gint* end)
{
    LogAccessibleGtk* owner = Owner(text);
    return owner ? owner->Segment(SegmentAfter, offset, boundary, start, end)
                 : NoSegment(start, end);
}

gint GetCaretOffset(AtkText* text)
{
    LogAccessibleGtk* owner = Owner(text);
    // 0 would be a real caret position, so -1 says that there is none.
    return owner ? owner->CaretOffset() : -1;
}

gboolean SetCaretOffset(AtkText* text, gint offset)
{
    LogAccessibleGtk* owner = Owner(text);
    return owner && owner->SetCaretOffset(offset);
}

gint GetNSelections(AtkText* text)
{
    LogAccessibleGtk* owner = Owner(text);
    return owner ? owner->SelectionCount() : 0;
}

gchar* GetSelection(AtkText* text, gint number, gint* start, gint* end)
{
    LogAccessibleGtk* owner = Owner(text);
    return owner ? owner->Selection(number, start, end) : NoSegment(start, end);
}

// Refused while a selection exists, since Select would replace it instead of adding a second.
gboolean AddSelection(AtkText* text, gint start, gint end)
{
    LogAccessibleGtk* owner = Owner(text);
    return owner && owner->SelectionCount() == 0 && owner->Select(start, end);
}

// Number 0 is accepted even when nothing is selected; the range then becomes the selection.
gboolean SetSelection(AtkText* text, gint number, gint start, gint end)
{
    LogAccessibleGtk* owner = Owner(text);
    return owner && number == 0 && owner->Select(start, end);
}

gboolean RemoveSelection(AtkText* text, gint number)
{
    LogAccessibleGtk* owner = Owner(text);
    return owner && owner->Unselect(number);
}

void GetCharacterExtents(AtkText* text, gint offset, gint* x, gint* y, gint* width, gint* height,
                         AtkCoordType coords)
{
    if (LogAccessibleGtk* owner = Owner(text))
        owner->CharacterExtents(offset, x, y, width, height, coords);
    else
        *x = *y = *width = *height = 0;
}

gint GetOffsetAtPoint(AtkText* text, gint x, gint y, AtkCoordType coords)
{
    LogAccessibleGtk* owner = Owner(text);
    return owner ? owner->OffsetAtPoint(x, y, coords) : -1;
}

// Run by GObject when the type's text interface is set up. A callback defined above has no effect
// until it is entered here.
void LogTextInterfaceInit(gpointer interfaceData, gpointer)
{
    auto* text = static_cast<AtkTextIface*>(interfaceData);
    text->get_text = GetText;
    text->get_character_count = GetCharacterCount;
    text->get_character_at_offset = GetCharacterAtOffset;
    text->get_text_at_offset = GetTextAtOffset;
    text->get_text_before_offset = GetTextBeforeOffset;
    text->get_text_after_offset = GetTextAfterOffset;
    text->get_caret_offset = GetCaretOffset;
    text->set_caret_offset = SetCaretOffset;
    text->get_n_selections = GetNSelections;
    text->get_selection = GetSelection;
    text->add_selection = AddSelection;
    text->set_selection = SetSelection;
    text->remove_selection = RemoveSelection;
    text->get_character_extents = GetCharacterExtents;
    text->get_offset_at_point = GetOffsetAtPoint;
}

// The type name may be registered only once in a process, which the static local sees to; later
// calls return the same type.
GType LogTextType()
{
    static const GType type = RegisterWidgetAccessibleType("QuorrinLogText", LogTextClassInit,
                                                           ATK_TYPE_TEXT, LogTextInterfaceInit);
    return type;
}

} // namespace

std::unique_ptr<Accessibility> MakeLogAccessible(LogWindow& log)
{
    return std::make_unique<LogAccessibleGtk>(log);
}
