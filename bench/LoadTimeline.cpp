/*
 * Samples the event loop and CPU from a repeating tick and reduces the samples to figures per
 * step. Tick records gaps and the last busy moment, and also ends the nested loops of RunUntil, so
 * the timer must be running before a wait starts. AttributeKeys has to follow the last End, since
 * it sorts keys by finished steps, and comes before the printing.
 */
#include "LoadTimeline.h"

#include <wx/evtloop.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// Sums every thread, so work off the event loop's thread counts as busy too.
double CpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

void Timeline::Begin(const std::string& name)
{
    Step step;
    step.name = name;
    step.start = Clock::now();
    // Holds the starting reading until End turns it into the difference.
    step.cpuMs = CpuMs();
    lastBusy = step.start;
    steps.push_back(step);
}

void Timeline::End()
{
    Step& step = Current();
    step.end = Clock::now();
    step.cpuMs = CpuMs() - step.cpuMs;
    step.busyUntilMs = std::max(0.0, Ms(lastBusy - step.start));
}

// Arrivals at 1000, 1050 and 1180 made at 400, 450 and 500 differ by 600, 600 and 680: latencies
// 0, 0 and 80, the last sent at 1100. A second call would append them all again.
void Timeline::AttributeKeys()
{
    double offset = 1e300;
    for (const auto& [arrived, made] : keys)
        offset = std::min(offset, Ms(arrived.time_since_epoch()) - static_cast<double>(made));
    for (const auto& [arrived, made] : keys)
    {
        const double latency = Ms(arrived.time_since_epoch()) - static_cast<double>(made) - offset;
        const Clock::time_point sent = arrived -
                                       std::chrono::duration_cast<Clock::duration>(
                                           std::chrono::duration<double, std::milli>(latency));
        for (Step& step : steps)
            if (sent >= step.start && sent < step.end)
                step.keyMs.push_back(latency);
    }
}

void Timeline::Tick()
{
    const Clock::time_point now = Clock::now();
    if (now - lastTick > std::chrono::milliseconds(20))
        gaps.push_back({lastTick, now});
    // After a 10 ms interval, more than 2.5 ms of CPU counts as busy.
    const double cpu = CpuMs();
    if (cpu - lastCpu > 0.25 * Ms(now - lastTick))
        lastBusy = now;
    lastTick = now;
    lastCpu = cpu;
    if (loop && done && done())
        loop->Exit();
}

void Timeline::RunUntil(std::function<bool()> until)
{
    wxGUIEventLoop nested;
    loop = &nested;
    done = std::move(until);
    nested.Run();
    loop = nullptr;
    done = nullptr;
}

// Begin sets lastBusy to the step's start, so the quiet second cannot be over before 1000 ms, even
// with a smaller minMs.
void Timeline::RunUntilIdle(double minMs, double maxMs)
{
    RunUntil([this, minMs, maxMs] {
        const Clock::time_point now = Clock::now();
        const double since = Ms(now - Current().start);
        return since >= maxMs || (since >= minMs && Ms(now - lastBusy) >= 1000);
    });
}

double Timeline::LongestStall(const Step& step) const
{
    double longest = 0;
    for (const Gap& gap : gaps)
    {
        // Clipped to the step: a gap from 900 to 1500 gives a step starting at 1000 only 500.
        const Clock::time_point from = std::max(gap.from, step.start);
        const Clock::time_point to = std::min(gap.to, step.end);
        if (to > from)
            longest = std::max(longest, Ms(to - from));
    }
    return longest;
}

void PrintStep(const Timeline& timeline, const Step& step)
{
    std::vector<double> keys = step.keyMs;
    std::sort(keys.begin(), keys.end());
    char keyText[64] = "-";
    if (!keys.empty())
        std::snprintf(keyText, sizeof keyText, "%6.0f / %6.0f ms", keys[keys.size() / 2],
                      keys.back());
    std::printf("%-22s %9.0f ms %10.0f ms   %-19s %9.0f ms %9.0f ms  %s\n", step.name.c_str(),
                Ms(step.end - step.start), timeline.LongestStall(step), keyText, step.busyUntilMs,
                step.cpuMs, step.note.c_str());
}

double SlowestAnswer(const Timeline& timeline)
{
    double slowest = 0;
    for (const Step& step : timeline.steps)
    {
        if (step.name == "start")
            continue;
        slowest = std::max(slowest, timeline.LongestStall(step));
        for (double key : step.keyMs)
            slowest = std::max(slowest, key);
    }
    return slowest;
}
