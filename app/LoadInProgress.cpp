#include "LoadInProgress.h"

#include "CommandEnumFrame.h"

#include <wx/evtloop.h>

namespace
{

LoadInProgress* g_runningLoad = nullptr;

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
