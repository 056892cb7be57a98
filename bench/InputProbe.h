// Input sent to the X display as a user's would come, from a thread and a
// display connection of its own, so that it arrives while the window's own
// thread is busy and the time until the window takes it can be measured.
// Keys go to whatever window is under the pointer (there is no window
// manager under Xvfb), so the pointer is put on the window first.
#ifndef QUORRIN_BENCH_INPUTPROBE_H
#define QUORRIN_BENCH_INPUTPROBE_H

#include "FakeInput.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class InputProbe
{
public:
    using Clock = std::chrono::steady_clock;

    InputProbe() = default;
    ~InputProbe();
    InputProbe(const InputProbe&) = delete;
    InputProbe& operator=(const InputProbe&) = delete;

    // False when the display or its XTest extension cannot be had.
    bool Start();

    // Each is done by the probe's thread, at once or after delay; sent() then
    // runs there with the time the input left, for the caller to pair with
    // the time it arrived.
    using Sent = std::function<void(Clock::time_point)>;
    void MovePointer(int x, int y);
    // Gives the keyboard to the top-level window under the pointer (under
    // Xvfb no window manager would).
    void FocusUnderPointer();
    void Click(int x, int y, Sent sent, std::chrono::milliseconds delay = {});
    // keysym as X names it ("Escape", "x"); with Alt held when alt.
    void Key(const char* keysym, bool alt, Sent sent, std::chrono::milliseconds delay = {});
    // A Pause press every period from now on until StopTicking.
    void StartTicking(std::chrono::milliseconds period);
    void StopTicking();

private:
    struct Action
    {
        Clock::time_point due;
        std::function<void()> run;
    };

    void Post(std::chrono::milliseconds delay, std::function<void()> run);
    void Run();
    void SendKey(const char* keysym, bool alt);

    FakeInput m_input;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Action> m_actions;
    bool m_stop = false;
    bool m_ticking = false;
    std::chrono::milliseconds m_period{};
    Clock::time_point m_nextTick;
};

#endif
