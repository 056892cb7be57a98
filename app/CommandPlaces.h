// Where each "COMMAND>> " line of the log came from: the script it was
// listed from (the log may hold the lists of several loads) and the script
// line its CHATSTR stands on, counted as the numbered list (-n) counts.
// Shown in the log's margin, read by the log's accessible object, and where
// Enter opens the script.
//
// Promises: the log's text is untouched; a listing is kept only for the log
// lines it names, which the log never takes back.
#ifndef QUORRIN_APP_COMMANDPLACES_H
#define QUORRIN_APP_COMMANDPLACES_H

#include <wx/string.h>

#include <cstddef>
#include <optional>
#include <vector>

class CommandPlaces
{
public:
    struct Place
    {
        wxString script; // its absolute path
        std::size_t line;
    };

    // A load's commands, on consecutive log lines from firstLogLine on.
    void Add(int firstLogLine, const wxString& script, std::vector<std::size_t> lines);
    std::optional<Place> At(int logLine) const;
    // The largest line of any listing, 0 when there is none.
    std::size_t LargestLine() const { return m_largest; }

private:
    struct Listing
    {
        int firstLogLine;
        wxString script;
        std::vector<std::size_t> lines;
    };
    std::vector<Listing> m_listings; // in the log's order
    std::size_t m_largest = 0;
};

#endif
