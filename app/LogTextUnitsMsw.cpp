/*
 * Finds character, word and line boundaries as byte positions in the log's text. Previous is built
 * on StartOf, while Next looks ahead by itself. The length is taken once, at construction, so an
 * object is good only while the text keeps that length.
 */
#include "LogTextUnitsMsw.h"

#include "LogWindow.h"

namespace
{

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

LogTextUnits::LogTextUnits(LogWindow& log, TextUnit unit)
    : m_log(log),
      m_unit(unit),
      m_length(log.GetLength())
{
}

int LogTextUnits::StartOf(int p) const
{
    switch (m_unit)
    {
    case TextUnit_Character:
        return p;
    case TextUnit_Word:
    {
        const char* text = m_log.GetCharacterPointer();
        // A word starts where a non-space follows a space, and keeps its trailing spaces: in "ab
        // cd", 3 goes back to 0 and 4 stays.
        while (p > 0 && p < m_length && !(IsSpace(text[p - 1]) && !IsSpace(text[p])))
            --p;
        return p;
    }
    case TextUnit_Line:
    case TextUnit_Paragraph:
        return m_log.PositionFromLine(m_log.LineFromPosition(p));
    default:
        return 0;
    }
}

int LogTextUnits::Next(int p) const
{
    switch (m_unit)
    {
    case TextUnit_Character:
        return p < m_length ? m_log.PositionAfter(p) : m_length;
    case TextUnit_Word:
    {
        const char* text = m_log.GetCharacterPointer();
        while (p < m_length && !IsSpace(text[p]))
            ++p;
        while (p < m_length && IsSpace(text[p]))
            ++p;
        return p;
    }
    case TextUnit_Line:
    case TextUnit_Paragraph:
    {
        const int line = m_log.LineFromPosition(p) + 1;
        return line < m_log.GetLineCount() ? m_log.PositionFromLine(line) : m_length;
    }
    default:
        return m_length;
    }
}

int LogTextUnits::Previous(int p) const
{
    const int start = StartOf(p);
    // Inside a unit its own start is the answer; from a start, p - 1 lies in the unit before.
    if (start < p || p == 0)
        return start;
    if (m_unit == TextUnit_Character)
        return m_log.PositionBefore(p);
    return StartOf(p - 1);
}
