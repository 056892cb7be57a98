// quorrin-log-bench [SHAPE MIB | SCRIPT] [--quit-during-load]: loads a script
// (by default a generated dense one of 64 MiB, some 880,000 commands) into
// the real window as File > Load does, and prints the timeline: how long each
// step keeps the window from answering, how long input takes to arrive, when
// the program is idle again, its memory, whether the log holds exactly the
// lines and shows them, and how long Alt+X takes to close the window.
// Input comes as a user's would, from another X connection (InputProbe).
// With --quit-during-load, Alt+X is pressed while the load runs instead.
// Needs a display: run it under xvfb-run.
#include "InputProbe.h"
#include "ScriptShapes.h"

#include "GuiHarness.h"
#include "WindowPicture.h"

#include "CommandEnumFrame.h"

#include <wx/evtloop.h>
#include <wx/log.h>
#include <wx/statusbr.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// Processor time of the whole process, all threads together, so work done off the window's thread
// counts as busy too.
double CpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// A field of /proc/self/status, in MiB.
double StatusMiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    // The colon must follow the name directly, so a longer field with the same beginning does not
    // match. The kernel gives kB: "VmRSS: 204800 kB" yields 200. A field that is not there yields
    // 0.
    const std::size_t length = std::strlen(field);
    while (std::getline(status, line))
        if (line.compare(0, length, field) == 0 && line.size() > length && line[length] == ':')
            return std::strtod(line.c_str() + length + 1, nullptr) / 1024;
    return 0;
}

// The time between two neighbouring ticks of the timer, kept when it was long enough to count as a
// stall.
struct Gap
{
    Clock::time_point from, to;
};

// One step of the timeline and what was seen while it ran.
struct Step
{
    std::string name;
    Clock::time_point start, end;
    // Between Begin and End this holds the process's reading at the start; End turns it into the
    // time used.
    double cpuMs = 0;
    double busyUntilMs = 0; // since start: the last 10 ms with the CPU above a quarter
    // Empty until AttributeKeys has run, which is after the last step has ended.
    std::vector<double> keyMs;
    std::string note;
};

// Everything the timer, the key hook and the probe's thread report to.
struct Timeline
{
    std::vector<Step> steps;
    std::vector<Gap> gaps; // the event loop's turns more than 20 ms apart
    // The last three readings are what Tick compares with: when it last ran, the processor time
    // then, and the last tick that found the process busy.
    Clock::time_point lastTick = Clock::now();
    double lastCpu = CpuMs();
    Clock::time_point lastBusy = Clock::now();

    // Each key press as it arrived, with the X server's time of its making.
    std::vector<std::pair<Clock::time_point, long>> keys;

    // Both are set only while RunUntil turns its loop; Tick tests them, as it can also run outside
    // of it.
    std::function<bool()> done;
    wxGUIEventLoop* loop = nullptr;

    // Needs a step begun before. The reference holds only until the next Begin, which may move the
    // vector's elements.
    Step& Current() { return steps.back(); }

    void Begin(const std::string& name)
    {
        Step step;
        step.name = name;
        step.start = Clock::now();
        step.cpuMs = CpuMs();
        // Quiet time is counted from the step's start at the earliest, so a calm stretch before it
        // cannot end RunUntilIdle at once.
        lastBusy = step.start;
        steps.push_back(step);
    }

    void End()
    {
        Step& step = Current();
        step.end = Clock::now();
        step.cpuMs = CpuMs() - step.cpuMs;
        step.busyUntilMs = std::max(0.0, Ms(lastBusy - step.start));
    }

    // The server's clock is not ours: the quickest key of all is taken to have
    // come at once, and the others are timed against it.
    void AttributeKeys()
    {
        // Arrivals and makings differ by an unknown but constant amount plus the delay. With
        // differences of 500, 500 and 640 ms the offset is 500 and the delays are 0, 0 and 140.
        double offset = 1e300;
        for (const auto& [arrived, made] : keys)
            offset = std::min(offset, Ms(arrived.time_since_epoch()) - static_cast<double>(made));
        for (const auto& [arrived, made] : keys)
        {
            const double latency = Ms(arrived.time_since_epoch()) - static_cast<double>(made) -
                                   offset;
            // The key is counted in the step during which it was sent, not the one in which it
            // arrived: a press held up by the load belongs to the load even if it is seen after
            // it. Steps must have ended by now, and a second call would add each delay again.
            const Clock::time_point sent = arrived -
                                           std::chrono::duration_cast<Clock::duration>(
                                               std::chrono::duration<double, std::milli>(latency));
            for (Step& step : steps)
                if (sent >= step.start && sent < step.end)
                    step.keyMs.push_back(latency);
        }
    }

    void Tick()
    {
        const Clock::time_point now = Clock::now();
        // The timer is started with 10 ms, so one late tick is tolerated and longer silences are
        // kept as stalls.
        if (now - lastTick > milliseconds(20))
            gaps.push_back({lastTick, now});
        const double cpu = CpuMs();
        // Over a tick of 10 ms, more than 2.5 ms of processor time counts as busy. After a stall
        // the comparison covers its whole length, so a long computation on the window's thread is
        // noticed by the first tick that follows.
        if (cpu - lastCpu > 0.25 * Ms(now - lastTick))
            lastBusy = now;
        lastTick = now;
        lastCpu = cpu;
        // The condition is tested here only, so a loop ends at a tick and not at the moment the
        // condition comes true.
        if (loop && done && done())
            loop->Exit();
    }

    // Turns a nested event loop until done holds, checked every tick.
    void RunUntil(std::function<bool()> until)
    {
        wxGUIEventLoop nested;
        loop = &nested;
        done = std::move(until);
        nested.Run();
        // nested is about to go out of scope, and later ticks must not call Exit on it.
        loop = nullptr;
        done = nullptr;
    }

    // Until the CPU has been quiet for a second (at least minMs, at most
    // maxMs after the step began).
    void RunUntilIdle(double minMs, double maxMs)
    {
        RunUntil([this, minMs, maxMs] {
            const Clock::time_point now = Clock::now();
            const double since = Ms(now - Current().start);
            return since >= maxMs || (since >= minMs && Ms(now - lastBusy) >= 1000);
        });
    }

    // A gap can span several steps, so just the part inside this step counts: one from 0 to 500
    // ms, with the load ending at 400, gives 400 to the load and 100 to the next step. The first
    // tick after a gap records it, so this is asked for once the loop has turned again, not
    // straight after a blocking step.
    double LongestStall(const Step& step) const
    {
        double longest = 0;
        for (const Gap& gap : gaps)
        {
            const Clock::time_point from = std::max(gap.from, step.start);
            const Clock::time_point to = std::min(gap.to, step.end);
            if (to > from)
                longest = std::max(longest, Ms(to - from));
        }
        return longest;
    }
};

// Hands each timer notification to the timeline, which it only refers to; the timeline must
// outlive it.
class TickTimer : public wxTimer
{
public:
    explicit TickTimer(Timeline& timeline) : m_timeline(timeline) {}
    void Notify() override { m_timeline.Tick(); }

private:
    Timeline& m_timeline;
};

std::string Describe(const PixelShares& shares)
{
    char text[96];
    std::snprintf(text, sizeof text, "%.0f%% dark, %.0f%% text pixels", 100 * shares.dark,
                  100 * shares.other);
    return text;
}

// In screen coordinates, as the probe moves the pointer over the whole screen and not within a
// window.
wxPoint Centre(wxWindow* window)
{
    const wxRect rect = window->GetScreenRect();
    return rect.GetTopLeft() + wxPoint(rect.width / 2, rect.height / 2);
}

// Clicks the File menu's title; once the menu is up, Escape closes it again
// and the pointer goes back to rest.
struct MenuProbe
{
    // A value equal to a default time_point means that it has not happened. sent is filled in by
    // the probe's thread, the other two by the frame's menu handlers in Measure.
    Clock::time_point sent, opened, closed;
    bool waiting = false;

    void Click(InputProbe& probe, const wxRect& bar, milliseconds delay)
    {
        *this = MenuProbe();
        // Set before the click is posted, because the handlers ignore menus opened while nothing
        // is awaited. It is cleared when the menu closes, which ends the RunUntil that waits for
        // Done.
        waiting = true;
        probe.Click(
            bar.x + 15, bar.y + bar.height / 2, [this](Clock::time_point at) { sent = at; }, delay);
    }

    bool Done() const { return !waiting; }

    // Until it opened; a day when it never did.
    double OpeningMs() const { return opened == Clock::time_point() ? 86400e3 : Ms(opened - sent); }

    std::string Describe() const
    {
        if (opened == Clock::time_point() || closed == Clock::time_point())
            return "did not open and close";
        char text[96];
        std::snprintf(text, sizeof text, "opened after %.0f ms, closed %.0f ms after that",
                      Ms(opened - sent), Ms(closed - opened));
        return text;
    }
};

struct Options
{
    std::string shape = "dense";
    std::size_t mib = 64;
    std::string script; // a file of the user's instead
    bool quitDuringLoad = false;
};

bool WriteFile(const std::string& path, const std::string& bytes)
{
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    // fclose comes first so that the file is closed even after a short write; its result counts
    // because buffered bytes may reach the disk only then.
    return std::fclose(out) == 0 && written;
}

void PrintStep(const Timeline& timeline, const Step& step)
{
    // A sorted copy gives the median and the maximum. For an even count the upper of the two
    // middle values is taken: of four keys, the third quickest. Without keys the column shows "-".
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

const char* Verdict(bool met)
{
    return met ? "met" : "MISSED";
}

// The slowest answer to input over the steps: a stall of the event loop or
// a key's way in.
double SlowestAnswer(const Timeline& timeline)
{
    double slowest = 0;
    for (const Step& step : timeline.steps)
    {
        // The window's start comes before the load and is not part of what is judged.
        if (step.name == "start")
            continue;
        slowest = std::max(slowest, timeline.LongestStall(step));
        for (double key : step.keyMs)
            slowest = std::max(slowest, key);
    }
    return slowest;
}

// Goes through the steps in a fixed order: start, load, after the load, three scrolls, Alt+X; or,
// with quitDuringLoad, start, load, until the window closes. Later sums read steps 1 and 2 by
// index, so a step put in before them would change their meaning. The result is 0 when the text is
// right, lines are shown and the window closed (when quitting during the load, the closing alone
// counts); the time targets are printed but do not change it.
int Measure(CommandEnumApp& app, const Options& options)
{
    CommandEnumFrame& frame = *app.GetFrame();
    // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char folder[] = "/tmp/quorrin-log-bench-XXXXXX";
    if (!::mkdtemp(folder))
    {
        std::perror("quorrin-log-bench: mkdtemp");
        return 1;
    }
    std::string path = options.script;
    if (path.empty())
    {
        quorrin::bench::ScriptShape shape{};
        // The result needs no check: the name is the default or one that ParseOptions has already
        // parsed.
        quorrin::bench::ParseShape(options.shape, shape);
        path = std::string(folder) + "/quorrin.ipt";
        if (!WriteFile(path, quorrin::bench::MakeScript(shape, options.mib * quorrin::bench::kMiB)))
        {
            std::fprintf(stderr, "quorrin-log-bench: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    // With an error code file_size does not throw. The size is read now because a generated script
    // is deleted long before the report is printed.
    std::error_code sizeUnknown;
    const std::uintmax_t scriptBytes = std::filesystem::file_size(path, sizeUnknown);
    // A script named by the user is left alone. The generated one has to go first, since rmdir
    // removes empty folders only.
    const auto cleanUp = [&] {
        if (options.script.empty())
            static_cast<void>(std::remove(path.c_str()));
        ::rmdir(folder);
    };

    Timeline timeline;
    // Declared after the timeline, and so destroyed before it, because its ticks write there.
    TickTimer timer(timeline);
    timer.Start(10);
    InputProbe probe;
    if (!probe.Start())
    {
        std::fprintf(stderr, "quorrin-log-bench: no XTest on the display\n");
        cleanUp();
        return 1;
    }
    frame.Bind(wxEVT_CHAR_HOOK, [&timeline](wxKeyEvent& event) {
        // Pause is the key the probe ticks with; Escape and Alt+X are not recorded. Skip lets
        // every key go on to its usual handling.
        if (event.GetKeyCode() == WXK_PAUSE)
            timeline.keys.emplace_back(Clock::now(), event.GetTimestamp());
        event.Skip();
    });
    MenuProbe menu;
    wxPoint rest;
    frame.Bind(wxEVT_MENU_OPEN, [&menu, &probe](wxMenuEvent& event) {
        // The first opening after a click is the one timed; a further one leaves the time as it is
        // and sends no second Escape.
        if (menu.waiting && menu.opened == Clock::time_point())
        {
            menu.opened = Clock::now();
            probe.Key("Escape", false, [](Clock::time_point) {});
        }
        event.Skip();
    });
    frame.Bind(wxEVT_MENU_CLOSE, [&menu, &probe, &rest](wxMenuEvent& event) {
        // Closing counts only after an opening was seen.
        if (menu.waiting && menu.opened != Clock::time_point())
        {
            menu.closed = Clock::now();
            menu.waiting = false;
            probe.MovePointer(rest.x, rest.y);
        }
        event.Skip();
    });
    Clock::time_point quitSent, windowGone;
    frame.Bind(wxEVT_DESTROY, [&windowGone, &frame](wxWindowDestroyEvent& event) {
        // Destroy events of child windows travel up to the frame as well; the frame's own is the
        // one that marks the end.
        if (event.GetEventObject() == &frame)
            windowGone = Clock::now();
        event.Skip();
    });
    // Becomes null when the frame is destroyed, which lets the loops below ask whether it still
    // exists without touching it.
    wxWeakRef<wxWindow> frameAlive(&frame);

    // The keys go to the input field, where they do nothing; the pointer
    // rests on the status bar.
    app.GetInputControl()->SetFocus();
    rest = Centre(frame.GetStatusBar());
    const wxRect bar = frame.GetMenuBar()->GetScreenRect();
    // The pointer has to be moved first, as the focus goes to the window found under it; the probe
    // runs the two in the order posted.
    probe.MovePointer(rest.x, rest.y);
    probe.FocusUnderPointer();
    timeline.Begin("start");
    timeline.RunUntilIdle(300, 5000);
    timeline.End();
    const double rssBefore = StatusMiB("VmRSS");
    // The log may hold text already; it is the beginning of what is expected at the end.
    const wxString before = app.GetLogWindow()->GetValue();
    // Begun after the first step, so that no key falls into it.
    probe.StartTicking(milliseconds(50));

    // Posted before LoadScript is called, since this thread is then busy inside it until it
    // returns; the delay makes the input arrive while it runs.
    if (options.quitDuringLoad)
        probe.Key(
            "x", true, [&quitSent](Clock::time_point at) { quitSent = at; }, milliseconds(150));
    else
        menu.Click(probe, bar, milliseconds(300));
    timeline.Begin("load (File > Load)");
    frame.LoadScript(wxString::FromUTF8(path));
    timeline.End();
    cleanUp();
    const double rssLoaded = StatusMiB("VmRSS");
    if (options.quitDuringLoad)
    {
        timeline.Begin("until the window closes");
        // Gives up after 30 s, so that a window that stays open is reported instead of waited for.
        timeline.RunUntil([&frameAlive, &timeline] {
            return !frameAlive || Ms(Clock::now() - timeline.Current().start) > 30000;
        });
        timeline.End();
        probe.StopTicking();
        timeline.AttributeKeys();
        for (const Step& step : timeline.steps)
            if (step.name != "start")
                PrintStep(timeline, step);
        // Both are needed: a window gone without the key having been sent would not show what
        // Alt+X does.
        if (frameAlive || quitSent == Clock::time_point())
        {
            std::printf("Alt+X pressed during the load: the window did not close\n");
            return 1;
        }
        const double closing = Ms(windowGone - quitSent);
        std::printf("Alt+X pressed %.0f ms into the load: the window closed %.0f ms later "
                    "(target <= 200 ms: %s)\n",
                    Ms(quitSent - timeline.steps[1].start), closing, Verdict(closing <= 200));
        return 0;
    }

    timeline.Begin("after the load");
    timeline.RunUntil([&menu] { return menu.Done(); });
    // Read out now, because the next click resets the probe.
    const std::string menuDuringLoad = menu.Describe();
    const double menuDuringLoadMs = menu.OpeningMs();
    // Again at once, while whatever follows the load may still run.
    menu.Click(probe, bar, milliseconds(0));
    timeline.RunUntil([&menu] { return menu.Done(); });
    const std::string menuAfterLoad = menu.Describe();
    const double menuAfterLoadMs = menu.OpeningMs();
    timeline.RunUntilIdle(1000, 150000);
    timeline.End();
    const double rssIdle = StatusMiB("VmRSS");
    const PixelShares atEnd = SharesOf(PictureOf(app.GetLogWindow()));
    timeline.Current().note = "the log: " + Describe(atEnd);

    // Stays true only if the picture taken here and those after all three scrolls show text.
    bool shown = ShowsText(atEnd);
    struct Scroll
    {
        const char* name;
        long position;
    };
    const long last = app.GetLogWindow()->GetLastPosition();
    for (const Scroll& scroll :
         {Scroll{"scroll to the top", 0}, Scroll{"scroll to the middle", last / 2},
          Scroll{"scroll to the end", last}})
    {
        timeline.Begin(scroll.name);
        app.GetLogWindow()->ShowPosition(scroll.position);
        timeline.RunUntilIdle(200, 60000);
        timeline.End();
        const PixelShares picture = SharesOf(PictureOf(app.GetLogWindow()));
        shown = shown && ShowsText(picture);
        // Still this step's note: End leaves the step current until the next Begin.
        timeline.Current().note = "the log: " + Describe(picture);
    }
    probe.StopTicking();
    // VmHWM is the highest resident size so far, so it covers the load and the scrolling alike.
    const double rssPeak = StatusMiB("VmHWM");

    // Taken while the window still exists. The whole text is compared, so a line lost, doubled or
    // out of place makes it differ; the last line depends on whether any command was found.
    const wxString after = app.GetLogWindow()->GetValue();
    const wxString expected =
        before + ">> Quorrin opened successfully; Parsing file for script commands...\n" +
        wxString::FromUTF8(app.GetState().GetCommandList()) +
        (app.GetState().GetCommandCount() ? ">> Finished parsing;\n"
                                          : ">> Finished parsing; No commands DIRECTLY "
                                            "using CHATSTR found;\n");
    const bool same = after == expected;

    timeline.Begin("Alt+X");
    probe.Key("x", true, [&quitSent](Clock::time_point at) { quitSent = at; });
    timeline.RunUntil([&frameAlive, &timeline] {
        return !frameAlive || Ms(Clock::now() - timeline.Current().start) > 60000;
    });
    timeline.End();
    const bool quit = !frameAlive && quitSent != Clock::time_point();
    // The last step has ended, so each key can be matched against complete steps.
    timeline.AttributeKeys();

    std::printf("script: %s, %ju bytes, %d commands, %zu bytes of log lines\n",
                options.script.empty()
                    ? (options.shape + " " + std::to_string(options.mib) + " MiB").c_str()
                    : options.script.c_str(),
                scriptBytes, app.GetState().GetCommandCount(),
                app.GetState().GetCommandList().size());
    std::printf("%-22s %12s %13s   %-19s %12s %12s\n", "step", "took", "longest stall",
                "key median / max", "busy until", "CPU");
    // Alt+X has a line of its own below, timed from the key to the window's end.
    for (const Step& step : timeline.steps)
        if (step.name != "start" && step.name != "Alt+X")
            PrintStep(timeline, step);
    std::printf("File menu clicked 300 ms after File > Load: %s\n", menuDuringLoad.c_str());
    std::printf("File menu clicked after the load: %s\n", menuAfterLoad.c_str());
    if (quit)
        std::printf("Alt+X: the window closed after %.0f ms\n", Ms(windowGone - quitSent));
    else
        std::printf("Alt+X: the window did not close\n");
    std::printf("memory (resident): %.0f MiB before the load, %.0f MiB when it returned, %.0f MiB "
                "when idle, peak %.0f MiB\n",
                rssBefore, rssLoaded, rssIdle, rssPeak);
    std::printf("log text exactly the lines: %s; the log shows lines everywhere: %s\n",
                same ? "yes" : "NO", shown ? "yes" : "NO");
    // A menu that never opened enters with a day, 86400000 ms, and so misses the target for
    // certain.
    const double slowest = std::max(
        {SlowestAnswer(timeline), menuDuringLoadMs, menuAfterLoadMs, Ms(windowGone - quitSent)});
    std::printf("slowest answer to input, during the load and after: %.0f ms (target <= 200 ms: "
                "%s)\n",
                slowest, Verdict(slowest <= 200));
    // From the start of the load to the last busy tick of the step after it: if that step began
    // 400 ms after the load did and was busy for its first 900 ms, this gives 1300. The work for
    // the two menu clicks is included.
    const double idle = Ms(timeline.steps[2].start - timeline.steps[1].start) +
                        timeline.steps[2].busyUntilMs;
    std::printf("idle again %.0f ms after File > Load (target <= 3000 ms: %s)\n", idle,
                Verdict(idle <= 3000));
    return same && shown && quit ? 0 : 1;
}

// The switch may stand anywhere; what is left decides. No words keep the defaults, one word is a
// script's path even if it reads like a shape, and two must be a known shape and a size. Other
// combinations return false.
bool ParseOptions(int argc, char** argv, Options& options)
{
    std::vector<std::string> words;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--quit-during-load") == 0)
            options.quitDuringLoad = true;
        else
            words.emplace_back(argv[i]);
    }
    quorrin::bench::ScriptShape shape{};
    if (words.size() == 2 && quorrin::bench::ParseShape(words[0], shape))
    {
        options.shape = words[0];
        // Text that does not begin with a number gives 0, which is refused just as a size of 0 is.
        options.mib = std::strtoul(words[1].c_str(), nullptr, 10);
        return options.mib > 0;
    }
    if (words.size() == 1)
    {
        options.script = words[0];
        return true;
    }
    return words.empty();
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!ParseOptions(argc, argv, options))
    {
        std::fputs(
            "usage: quorrin-log-bench [dense|sparse|nomsg MIB | SCRIPT] [--quit-during-load]\n",
            stderr);
        return 2;
    }
    GuiRun run;
    run.program = "quorrin-log-bench";
    // SetActiveTarget returns the previous target and leaves it to the caller to delete. Messages
    // then go to standard error, where no dialog can hold up the timeline.
    run.beforeInit = [] { delete wxLog::SetActiveTarget(new wxLogStderr); };
    // options is captured by reference; it lives in main until RunInsideApp has returned.
    run.body = [&options](CommandEnumApp& app) { return Measure(app, options); };
    // The toolkit is given no arguments: they are the bench's own.
    return RunInsideApp(1, argv, run);
}
