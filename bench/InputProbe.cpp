/*
 * Sends pointer, button and key input from a thread of its own, at set times. Callers put actions
 * into a queue sorted by due time, and Run takes them out one by one, with a regular Pause key
 * press in between while ticking is on. The mutex guards the queue, the tick settings and the stop
 * flag, but is not held while input is sent.
 */
#include "InputProbe.h"

#include <algorithm>

// Actions still queued are dropped; one already running is finished before the join returns.
InputProbe::~InputProbe()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

bool InputProbe::Start()
{
    if (!m_input.Open())
        return false;
    m_thread = std::thread([this] { Run(); });
    return true;
}

void InputProbe::Post(std::chrono::milliseconds delay, std::function<void()> run)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        Action action{Clock::now() + delay, std::move(run)};
        // upper_bound puts an action behind those due at the same moment, so equal times keep
        // their posting order.
        const auto at = std::upper_bound(
            m_actions.begin(), m_actions.end(), action.due,
            [](Clock::time_point due, const Action& other) { return due < other.due; });
        m_actions.insert(at, std::move(action));
    }
    m_wake.notify_all();
}

void InputProbe::MovePointer(int x, int y)
{
    Post({}, [this, x, y] { m_input.MovePointer(x, y); });
}

void InputProbe::FocusUnderPointer()
{
    Post({}, [this] { m_input.FocusUnderPointer(); });
}

void InputProbe::Click(int x, int y, Sent sent, std::chrono::milliseconds delay)
{
    Post(delay, [this, x, y, sent = std::move(sent)] {
        m_input.MovePointer(x, y);
        const Clock::time_point at = Clock::now();
        m_input.Button(1);
        sent(at);
    });
}

void InputProbe::SendKey(const char* keysym, bool alt)
{
    m_input.Key(keysym, alt ? "Alt_L" : nullptr);
}

// Only the pointer keysym is kept, so its text must live until the action has run.
void InputProbe::Key(const char* keysym, bool alt, Sent sent, std::chrono::milliseconds delay)
{
    Post(delay, [this, keysym, alt, sent = std::move(sent)] {
        const Clock::time_point at = Clock::now();
        SendKey(keysym, alt);
        sent(at);
    });
}

void InputProbe::StartTicking(std::chrono::milliseconds period)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_ticking = true;
        m_period = period;
        m_nextTick = Clock::now();
    }
    m_wake.notify_all();
}

void InputProbe::StopTicking()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_ticking = false;
}

void InputProbe::Run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stop)
    {
        Clock::time_point due = Clock::time_point::max();
        if (!m_actions.empty())
            due = m_actions.front().due;
        if (m_ticking)
            due = std::min(due, m_nextTick);
        if (due > Clock::now())
        {
            // Waiting until time_point::max could overflow inside the library, hence the plain
            // wait.
            if (due == Clock::time_point::max())
                m_wake.wait(lock);
            else
                m_wake.wait_until(lock, due);
            continue;
        }
        if (!m_actions.empty() && m_actions.front().due <= Clock::now())
        {
            const std::function<void()> run = std::move(m_actions.front().run);
            m_actions.pop_front();
            // Unlocked, so that the action may itself post another.
            lock.unlock();
            run();
            lock.lock();
            continue;
        }
        // Counted from the planned time: with a period of 100 ms, a thread held up for 250 ms
        // sends the missed ticks back to back.
        m_nextTick += m_period;
        lock.unlock();
        SendKey("Pause", false);
        lock.lock();
    }
}
