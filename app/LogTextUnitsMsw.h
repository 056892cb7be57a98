// The units UI Automation moves a range of the log by (character, word,
// line), found over the log's own bytes without a copy. Windows only.
#ifndef QUORRIN_APP_LOGTEXTUNITSMSW_H
#define QUORRIN_APP_LOGTEXTUNITSMSW_H

#include <windows.h>

#include "UiaText.h"

class LogWindow;

// Where each unit of text starts, over the control's bytes.
class LogTextUnits
{
public:
    LogTextUnits(LogWindow& log, TextUnit unit);

    int Length() const { return m_length; }

    // The start of the unit that holds p.
    int StartOf(int p) const;
    // The start of the unit after the one at p (the end at the last).
    int Next(int p) const;
    // The start of the unit before the one at p.
    int Previous(int p) const;

private:
    LogWindow& m_log;
    const TextUnit m_unit;
    const int m_length;
};

#endif
