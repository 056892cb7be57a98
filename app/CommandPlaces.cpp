#include "CommandPlaces.h"

#include <wx/filename.h>

#include <algorithm>

void CommandPlaces::Add(int firstLogLine, const wxString& script, std::vector<std::size_t> lines)
{
    if (lines.empty())
        return;
    // The working folder never changes while the window runs, but an editor
    // started elsewhere needs the whole path.
    wxFileName path(script);
    path.MakeAbsolute();
    m_largest = std::max(m_largest, *std::max_element(lines.begin(), lines.end()));
    m_listings.push_back({firstLogLine, path.GetFullPath(), std::move(lines)});
}

std::optional<CommandPlaces::Place> CommandPlaces::At(int logLine) const
{
    const auto after = std::upper_bound(
        m_listings.begin(), m_listings.end(), logLine,
        [](int line, const Listing& listing) { return line < listing.firstLogLine; });
    if (after == m_listings.begin())
        return std::nullopt;
    const Listing& listing = *(after - 1);
    const auto index = static_cast<std::size_t>(logLine - listing.firstLogLine);
    if (index >= listing.lines.size())
        return std::nullopt;
    return Place{listing.script, listing.lines[index]};
}
