#include "LoadInProgress.h"

#include "CommandEnumFrame.h"

#include <wx/event.h>
#include <wx/evtloop.h>
#include <wx/utils.h>

#include <atomic>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace
{

LoadInProgress* g_runningLoad = nullptr;

// What the GUI thread and a load's worker share.
struct Aside
{
    std::function<void()> work;
    std::exception_ptr failure;
    // Where the end of the work stands: the toolkit asks that a handler's
    // queue be turned only when it holds an event, and queueing one may
    // find no memory.
    enum End
    {
        Running,
        Queued,
        Untold,
    };
    std::atomic<End> end{Running};
    std::mutex mutex;
    // Null once the load has gone on without the work.
    wxEvtHandler* receiver = nullptr;
};

void RunWork(const std::shared_ptr<Aside>& aside)
{
    try
    {
        aside->work();
    }
    catch (...)
    {
        aside->failure = std::current_exception();
    }
    const std::lock_guard<std::mutex> lock(aside->mutex);
    if (!aside->receiver)
        return;
    try
    {
        wxQueueEvent(aside->receiver, new wxThreadEvent());
        aside->end = Aside::Queued;
    }
    catch (...)
    {
        aside->end = Aside::Untold;
    }
}

std::vector<std::thread> g_unwatched;

} // namespace

LoadInProgress::LoadInProgress(CommandEnumFrame* frame) : m_frame(frame)
{
    g_runningLoad = this;
}

LoadInProgress::~LoadInProgress()
{
    g_runningLoad = nullptr;
    if (!m_frame)
        return;
    for (const std::function<void()>& then : m_after)
        m_frame->CallAfter(then);
    if (m_closeRequested)
        m_frame->Close(m_forceClose);
}

bool LoadInProgress::AnswerInput()
{
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    // The toolkit's own events, input and drawing, but not the program's
    // queued calls nor its idle time: they may expect the load done, and idle
    // time would destroy a closed window under it.
    if (!m_closeRequested && loop && !loop->IsYielding())
        loop->YieldFor(wxEVT_CATEGORY_NATIVE_EVENTS);
    return !m_closeRequested;
}

bool LoadInProgress::Running()
{
    return g_runningLoad != nullptr;
}

void LoadInProgress::AfterIt(std::function<void()> then)
{
    if (g_runningLoad)
        g_runningLoad->m_after.push_back(std::move(then));
    else
        then();
}

void LoadInProgress::CloseWhenDone(bool force)
{
    if (!g_runningLoad)
        return;
    g_runningLoad->m_closeRequested = true;
    g_runningLoad->m_forceClose = g_runningLoad->m_forceClose || force;
}

bool LoadInProgress::RunAside(std::function<void()> work)
{
    auto aside = std::make_shared<Aside>();
    aside->work = std::move(work);
    wxEvtHandler receiver;
    bool ended = false;
    receiver.Bind(wxEVT_THREAD, [&ended](wxThreadEvent&) { ended = true; });
    aside->receiver = &receiver;
    std::thread worker;
    try
    {
        worker = std::thread(RunWork, aside);
    }
    catch (const std::system_error&)
    {
        aside->work();
        return AnswerInput();
    }
    // The work goes on unwatched; joined at exit.
    const auto letGo = [&aside, &worker] {
        {
            const std::lock_guard<std::mutex> lock(aside->mutex);
            aside->receiver = nullptr;
        }
        try
        {
            g_unwatched.push_back(std::move(worker));
        }
        catch (...)
        {
            worker.detach();
        }
    };
    // The end of the work comes as an event to the receiver, which the wait
    // turns along with the toolkit's own events; the rest of the program's
    // events wait, as they would expect the load done.
    try
    {
        while (!ended)
        {
            if (!AnswerInput())
            {
                letGo();
                return false;
            }
            const Aside::End end = aside->end;
            if (end == Aside::Queued)
                receiver.ProcessPendingEvents();
            else if (end == Aside::Untold)
                ended = true;
            else
                wxMilliSleep(1);
        }
    }
    catch (...)
    {
        letGo();
        throw;
    }
    worker.join();
    if (aside->failure)
        std::rethrow_exception(aside->failure);
    return true;
}

void LoadInProgress::JoinUnwatched()
{
    for (std::thread& worker : g_unwatched)
        worker.join();
    g_unwatched.clear();
}
