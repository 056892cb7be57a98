#include "CommandMargin.h"

#include <wx/filename.h>
#include <wx/settings.h>
#include <wx/stc/stc.h>

#include <algorithm>
#include <string>

namespace
{

constexpr int kMargin = 0;
constexpr int kStyle = wxSTC_STYLE_LINENUMBER;

} // namespace

CommandMargin::CommandMargin(wxStyledTextCtrl& log) : m_log(log)
{
    // Scrolling, a resize and every append bring other lines into view.
    m_log.Bind(wxEVT_STC_UPDATEUI, [this](wxStyledTextEvent& event) {
        ShowLinesOnScreen();
        event.Skip();
    });
    m_log.Bind(wxEVT_STC_PAINTED, [this](wxStyledTextEvent& event) {
        ShowLinesOnScreen();
        event.Skip();
    });
}

void CommandMargin::Add(int firstLogLine, const wxString& script, std::vector<std::size_t> lines)
{
    m_places.Add(firstLogLine, script, std::move(lines));
    const int digits = static_cast<int>(std::to_string(m_places.LargestLine()).size());
    if (m_places.LargestLine() == 0 || digits <= m_digits)
        return;
    if (m_digits == 0)
    {
        m_log.StyleSetFont(kStyle, wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
        m_log.StyleSetForeground(kStyle, wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT));
        m_log.StyleSetBackground(kStyle, wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
        m_log.SetMarginType(kMargin, wxSTC_MARGIN_RTEXT);
    }
    m_digits = digits;
    // A digit's room more than the number, for the gap to the text.
    m_log.SetMarginWidth(kMargin, m_log.TextWidth(kStyle, wxString('9', digits + 1)));
    ShowLinesOnScreen();
}

wxString CommandMargin::Describe(int logLine) const
{
    const std::optional<CommandPlaces::Place> place = m_places.At(logLine);
    if (!place)
        return {};
    return wxString::Format("line %zu of %s", place->line, wxFileName(place->script).GetFullName());
}

void CommandMargin::ShowLinesOnScreen()
{
    if (m_digits == 0)
        return;
    const int first = m_log.GetFirstVisibleLine();
    const int end = std::min(m_log.GetLineCount(), first + m_log.LinesOnScreen() + 1);
    for (int line = first; line < end; ++line)
    {
        const std::optional<CommandPlaces::Place> place = m_places.At(line);
        const wxString shown = place ? wxString::Format("%zu", place->line) : wxString();
        if (m_log.MarginGetText(line) == shown)
            continue;
        m_log.MarginSetText(line, shown);
        m_log.MarginSetStyle(line, kStyle);
    }
}
