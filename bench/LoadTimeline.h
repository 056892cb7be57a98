// The timeline of a run of the log bench: its steps, each with what was seen
// while it ran (how long the event loop stalled, how long keys took to
// arrive, when the CPU went quiet, the CPU time taken), from a timer that
// ticks every 10 ms in the window's event loop.
#ifndef QUORRIN_BENCH_LOADTIMELINE_H
#define QUORRIN_BENCH_LOADTIMELINE_H

#include <wx/timer.h>

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class wxGUIEventLoop;

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d);
// The process's CPU time so far.
double CpuMs();

struct Gap
{
    Clock::time_point from, to;
};

// One step of the timeline and what was seen while it ran.
struct Step
{
    std::string name;
    Clock::time_point start, end;
    double cpuMs = 0;
    double busyUntilMs = 0; // since start: the last 10 ms with the CPU above a quarter
    std::vector<double> keyMs;
    std::string note;
};

// Everything the timer, the key hook and the probe's thread report to.
struct Timeline
{
    std::vector<Step> steps;
    std::vector<Gap> gaps; // the event loop's turns more than 20 ms apart
    Clock::time_point lastTick = Clock::now();
    double lastCpu = CpuMs();
    Clock::time_point lastBusy = Clock::now();

    // Each key press as it arrived, with the X server's time of its making.
    std::vector<std::pair<Clock::time_point, long>> keys;

    std::function<bool()> done;
    wxGUIEventLoop* loop = nullptr;

    Step& Current() { return steps.back(); }
    void Begin(const std::string& name);
    void End();
    // The server's clock is not ours: the quickest key of all is taken to
    // have come at once, and the others are timed against it.
    void AttributeKeys();
    void Tick();
    // Turns a nested event loop until done holds, checked every tick.
    void RunUntil(std::function<bool()> until);
    // Until the CPU has been quiet for a second (at least minMs, at most
    // maxMs after the step began).
    void RunUntilIdle(double minMs, double maxMs);
    double LongestStall(const Step& step) const;
};

class TickTimer : public wxTimer
{
public:
    explicit TickTimer(Timeline& timeline) : m_timeline(timeline) {}
    void Notify() override { m_timeline.Tick(); }

private:
    Timeline& m_timeline;
};

// One line of the report's table.
void PrintStep(const Timeline& timeline, const Step& step);

// The slowest answer to input over the steps: a stall of the event loop or
// a key's way in.
double SlowestAnswer(const Timeline& timeline);

#endif
