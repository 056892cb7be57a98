/*
 * Runs a queue of timed actions on a thread with an X connection of its own and, between them,
 * presses Pause at a steady period. MovePointer, FocusUnderPointer, Click and Key wrap their X
 * calls in a function for Post, which keeps m_actions sorted by due time; Run takes the front one
 * when its time has come. The queue and the ticking state are guarded by m_mutex, the display is
 * used by the thread alone once Start has succeeded. Destruction drops what is still queued.
 */
#include "InputProbe.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>

namespace
{

Display* AsDisplay(void* display)
{
    return static_cast<Display*>(display);
}

} // namespace

InputProbe::~InputProbe()
{
    {
        // Set under the mutex, or Run could test m_stop, miss the notification and then wait for
        // good.
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    // Joined before the display is closed, since an action may still be using it; after a failed
    // Start there is neither thread nor display.
    if (m_thread.joinable())
        m_thread.join();
    if (m_display)
        XCloseDisplay(AsDisplay(m_display));
}

bool InputProbe::Start()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display, &event, &error, &major, &minor))
    {
        XCloseDisplay(display);
        return false;
    }
    // Stored before the thread exists, so the thread can read it without the lock.
    m_display = display;
    m_thread = std::thread([this] { Run(); });
    return true;
}

void InputProbe::Post(std::chrono::milliseconds delay, std::function<void()> run)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        Action action{Clock::now() + delay, std::move(run)};
        // upper_bound places an action behind those due at the same time, so equal times keep the
        // order of posting.
        const auto at = std::upper_bound(
            m_actions.begin(), m_actions.end(), action.due,
            [](Clock::time_point due, const Action& other) { return due < other.due; });
        m_actions.insert(at, std::move(action));
    }
    m_wake.notify_all();
}

void InputProbe::MovePointer(int x, int y)
{
    Post({}, [this, x, y] {
        XTestFakeMotionEvent(AsDisplay(m_display), -1, x, y, CurrentTime);
        XSync(AsDisplay(m_display), False);
    });
}

void InputProbe::FocusUnderPointer()
{
    Post({}, [this] {
        Display* display = AsDisplay(m_display);
        Window root = 0, child = 0;
        int rootX = 0, rootY = 0, x = 0, y = 0;
        unsigned int buttons = 0;
        XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &x, &y,
                      &buttons);
        // child is 0 when the pointer is over the bare root window; the focus then stays where it
        // is.
        if (child)
            XSetInputFocus(display, child, RevertToPointerRoot, CurrentTime);
        XSync(display, False);
    });
}

void InputProbe::Click(int x, int y, Sent sent, std::chrono::milliseconds delay)
{
    Post(delay, [this, x, y, sent = std::move(sent)] {
        Display* display = AsDisplay(m_display);
        XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
        XSync(display, False);
        // Taken once the server has handled the motion, so that only the button's way is timed.
        const Clock::time_point at = Clock::now();
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
        XSync(display, False);
        sent(at);
    });
}

void InputProbe::SendKey(const char* keysym, bool alt)
{
    Display* display = AsDisplay(m_display);
    const KeyCode key = XKeysymToKeycode(display, XStringToKeysym(keysym));
    const KeyCode altKey = XKeysymToKeycode(display, XStringToKeysym("Alt_L"));
    if (alt)
        XTestFakeKeyEvent(display, altKey, True, CurrentTime);
    XTestFakeKeyEvent(display, key, True, CurrentTime);
    XTestFakeKeyEvent(display, key, False, CurrentTime);
    if (alt)
        XTestFakeKeyEvent(display, altKey, False, CurrentTime);
    XSync(display, False);
}

void InputProbe::Key(const char* keysym, bool alt, Sent sent, std::chrono::milliseconds delay)
{
    // Only the pointer keysym is captured: its text must last until the action runs, as a literal
    // does.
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
    // No wake is needed: Run wakes at the old deadline, finds nothing due and waits again.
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
            if (due == Clock::time_point::max())
                m_wake.wait(lock);
            else
                m_wake.wait_until(lock, due);
            // A wake may be spurious or announce an earlier action, so everything is worked out
            // afresh.
            continue;
        }
        if (!m_actions.empty() && m_actions.front().due <= Clock::now())
        {
            const std::function<void()> run = std::move(m_actions.front().run);
            m_actions.pop_front();
            // Unlocked while the action runs, so that other threads, and the action itself, can
            // post meanwhile.
            lock.unlock();
            run();
            lock.lock();
            continue;
        }
        // Counted from the planned time, not from now, so delays do not add up: with a period of
        // 50 ms, a press planned for 100 and made at 130 is still followed by one at 150.
        m_nextTick += m_period;
        lock.unlock();
        SendKey("Pause", false);
        lock.lock();
    }
}
