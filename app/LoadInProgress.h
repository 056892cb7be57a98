// A script load that lets the window answer input while it runs, so that a
// large script never freezes it: menus open, the log scrolls, the About box
// shows. Its work on the whole script runs on a thread of its own, and the
// log is filled on the GUI thread with the window answering every few tens
// of milliseconds. Meanwhile a dropped file waits for the load to end; a
// request to close the window ends the load when it is answered, and the
// window closes once the load has let go of the log. One load runs at a time, driven from the GUI
// thread.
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
    // Runs work on a thread of its own, the window answering input meanwhile,
    // and returns when it has ended: true, with what work threw thrown here;
    // false when the window is to close first, and the work then ends
    // unwatched (it must own what it uses). Where no thread can be had, the
    // work runs here.
    bool RunAside(std::function<void()> work);
    // Waits for the work of loads that ended before it; at exit.
    static void JoinUnwatched();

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
