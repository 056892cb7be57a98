// A script load that lets the window answer input between its steps, so that
// a large script never freezes it: menus open, the log scrolls, the About box
// shows. Meanwhile a dropped file waits for the load to end; a request to
// close the window ends the load at its next step, and the window closes once
// the load has let go of the log.
// One load runs at a time, on the GUI thread.
#ifndef QUORRIN_APP_LOADINPROGRESS_H
#define QUORRIN_APP_LOADINPROGRESS_H

#include <functional>
#include <vector>

class CommandEnumFrame;

class LoadInProgress
{
public:
    // frame may be null: then there is nothing to close.
    explicit LoadInProgress(CommandEnumFrame* frame);
    ~LoadInProgress();
    LoadInProgress(const LoadInProgress&) = delete;
    LoadInProgress& operator=(const LoadInProgress&) = delete;

    // Handles the input and drawing that wait; false once the window is to
    // close, when the load must stop. Within a running wxYield it handles
    // nothing.
    bool AnswerInput();

    static bool Running();
    // Runs then at a turn of the event loop after the load, or at once when
    // none runs.
    static void AfterIt(std::function<void()> then);
    // Stops the load at its next step and closes the window after it.
    static void CloseWhenDone(bool force);

private:
    CommandEnumFrame* m_frame;
    std::vector<std::function<void()>> m_after;
    bool m_closeRequested = false;
    bool m_forceClose = false;
};

#endif
