// The log to UI Automation, for Windows' screen readers that review text
// line by line and follow a caret (Narrator, NVDA, JAWS): a document named
// "Log" with the text pattern over the control's own text, its ranges moved
// by character, word, line (a paragraph is a line) and the whole document,
// the caret and the selection as ranges, each append and each caret move
// told as the pattern's events. MSAA's object (LogAccessibleMsw.cpp) stays
// for the readers that ask for it.
//
// Promises: the control's text is read, never changed (Select sets the
// selection); positions are its UTF-8 bytes inside, UTF-16 text outside;
// once the log is gone every call answers that the element is not
// available. Where the system has no UI Automation it is not made.
#ifndef QUORRIN_APP_LOGTEXTPATTERNMSW_H
#define QUORRIN_APP_LOGTEXTPATTERNMSW_H

#include <wx/defs.h>

#include <memory>

class LogWindow;
struct IRawElementProviderSimple;

class LogTextPattern
{
public:
    virtual ~LogTextPattern() = default;

    // Null where uiautomationcore.dll cannot be loaded.
    static std::unique_ptr<LogTextPattern> Make(LogWindow& log);

    // WM_GETOBJECT: true, with the answer, when UI Automation asks.
    virtual bool Answer(WXWPARAM wParam, WXLPARAM lParam, WXLRESULT* result) = 0;
    virtual void TextAppended() = 0;
    virtual void SelectionMoved() = 0;
    // The object UI Automation is given for the log.
    virtual IRawElementProviderSimple* Provider() const = 0;
};

#endif
