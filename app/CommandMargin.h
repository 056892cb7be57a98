// The log's margin: beside each "COMMAND>> " line, the script line its
// CHATSTR stands on (CommandPlaces), in Scintilla's text margin, which is no
// part of the log's text (selecting, copying, the saved list and what
// screen readers read of the text are unchanged).
//
// Only the lines on screen get their numbers, as they come into view, so
// that a list of a million commands costs the window no more than its line
// numbers in memory. The margin shows once a load has listed a command, as
// wide as its largest number.
#ifndef QUORRIN_APP_COMMANDMARGIN_H
#define QUORRIN_APP_COMMANDMARGIN_H

#include "CommandPlaces.h"

#include <cstddef>
#include <vector>

class wxStyledTextCtrl;

class CommandMargin
{
public:
    explicit CommandMargin(wxStyledTextCtrl& log);

    // A load's commands, on consecutive log lines from firstLogLine on.
    void Add(int firstLogLine, const wxString& script, std::vector<std::size_t> lines);
    const CommandPlaces& Places() const { return m_places; }
    // What assistive technology is told of a log line: "line 12 of
    // quorrin.ipt" beside a command, else nothing.
    wxString Describe(int logLine) const;

private:
    void ShowLinesOnScreen();

    wxStyledTextCtrl& m_log;
    CommandPlaces m_places;
    int m_digits = 0;
};

#endif
