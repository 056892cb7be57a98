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
#include "LoadTimeline.h"
#include "ScriptShapes.h"

#include "GuiHarness.h"
#include "WindowPicture.h"

#include "CommandEnumFrame.h"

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
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

using std::chrono::milliseconds;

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

struct BenchOptions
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

const char* Verdict(bool met)
{
    return met ? "met" : "MISSED";
}

// The script to load: the user's, or one generated into a folder of its own
// and removed once the log is checked (removed before, the window would log
// that the script it watches is gone).
class BenchScript
{
public:
    // False, with the reason on standard error, when it cannot be had.
    bool Prepare(const BenchOptions& options)
    {
        if (!::mkdtemp(m_folder))
        {
            std::perror("quorrin-log-bench: mkdtemp");
            return false;
        }
        m_generated = options.script.empty();
        m_path = options.script;
        if (m_generated)
        {
            quorrin::bench::ScriptShape shape{};
            quorrin::bench::ParseShape(options.shape, shape);
            m_path = std::string(m_folder) + "/quorrin.ipt";
            if (!WriteFile(m_path,
                           quorrin::bench::MakeScript(shape, options.mib * quorrin::bench::kMiB)))
            {
                std::fprintf(stderr, "quorrin-log-bench: cannot write %s\n", m_path.c_str());
                return false;
            }
        }
        std::error_code sizeUnknown;
        m_bytes = std::filesystem::file_size(m_path, sizeUnknown);
        return true;
    }

    void CleanUp()
    {
        if (m_generated)
            static_cast<void>(std::remove(m_path.c_str()));
        ::rmdir(m_folder);
    }

    const std::string& Path() const { return m_path; }
    std::uintmax_t Bytes() const { return m_bytes; }

private:
    char m_folder[30] = "/tmp/quorrin-log-bench-XXXXXX";
    bool m_generated = false;
    std::string m_path;
    std::uintmax_t m_bytes = 0;
};

// One run of the bench in the real window: the input and the timeline
// wired to the frame, then each job of the run in its turn.
class LoadRun
{
public:
    LoadRun(CommandEnumApp& app, const BenchOptions& options)
        : m_app(app),
          m_frame(*app.GetFrame()),
          m_options(options),
          m_timer(m_timeline),
          m_frameAlive(&m_frame)
    {
    }

    bool StartProbe()
    {
        m_timer.Start(10);
        if (!m_probe.Start())
        {
            std::fprintf(stderr, "quorrin-log-bench: no XTest on the display\n");
            return false;
        }
        WatchFrame();
        return true;
    }

    // The window settled before the load; its log then.
    void Settle()
    {
        // The keys go to the input field, where they do nothing; the pointer
        // rests on the status bar.
        m_app.GetInputControl()->SetFocus();
        m_rest = Centre(m_frame.GetStatusBar());
        m_bar = m_frame.GetMenuBar()->GetScreenRect();
        m_probe.MovePointer(m_rest.x, m_rest.y);
        m_probe.FocusUnderPointer();
        m_timeline.Begin("start");
        m_timeline.RunUntilIdle(300, 5000);
        m_timeline.End();
        m_rssBefore = StatusMiB("VmRSS");
        m_before = m_app.GetLogWindow()->GetValue();
        m_probe.StartTicking(milliseconds(50));
    }

    // File > Load, with the File menu clicked (or Alt+X pressed) meanwhile.
    void Load(const BenchScript& script)
    {
        if (m_options.quitDuringLoad)
            PressAltX(milliseconds(150));
        else
            m_menu.Click(m_probe, m_bar, milliseconds(300));
        m_timeline.Begin("load (File > Load)");
        m_frame.LoadScript(wxString::FromUTF8(script.Path()));
        m_timeline.End();
        m_rssLoaded = StatusMiB("VmRSS");
    }

    // After Alt+X during the load: until the window has closed.
    int FinishQuitDuringLoad()
    {
        m_timeline.Begin("until the window closes");
        RunUntilClosed(30000);
        m_timeline.End();
        m_probe.StopTicking();
        m_timeline.AttributeKeys();
        for (const Step& step : m_timeline.steps)
            if (step.name != "start")
                PrintStep(m_timeline, step);
        if (m_frameAlive || m_quitSent == Clock::time_point())
        {
            std::printf("Alt+X pressed during the load: the window did not close\n");
            return 1;
        }
        const double closing = Ms(m_windowGone - m_quitSent);
        std::printf("Alt+X pressed %.0f ms into the load: the window closed %.0f ms later "
                    "(target <= 200 ms: %s)\n",
                    Ms(m_quitSent - m_timeline.steps[1].start), closing, Verdict(closing <= 200));
        return 0;
    }

    // The menu clicked during the load answered, then again at once after
    // it, until the program is idle.
    void ProbeMenus()
    {
        m_timeline.Begin("after the load");
        m_timeline.RunUntil([this] { return m_menu.Done(); });
        m_menuDuringLoad = m_menu.Describe();
        m_menuDuringLoadMs = m_menu.OpeningMs();
        // Again at once, while whatever follows the load may still run.
        m_menu.Click(m_probe, m_bar, milliseconds(0));
        m_timeline.RunUntil([this] { return m_menu.Done(); });
        m_menuAfterLoad = m_menu.Describe();
        m_menuAfterLoadMs = m_menu.OpeningMs();
        m_timeline.RunUntilIdle(1000, 150000);
        m_timeline.End();
        m_rssIdle = StatusMiB("VmRSS");
        const PixelShares atEnd = SharesOf(PictureOf(m_app.GetLogWindow()));
        m_timeline.Current().note = "the log: " + Describe(atEnd);
        m_shown = ShowsText(atEnd);
    }

    // The log at its top, middle and end: each must show lines.
    void Scroll()
    {
        struct Place
        {
            const char* name;
            long position;
        };
        const long last = m_app.GetLogWindow()->GetLastPosition();
        for (const Place& place :
             {Place{"scroll to the top", 0}, Place{"scroll to the middle", last / 2},
              Place{"scroll to the end", last}})
        {
            m_timeline.Begin(place.name);
            m_app.GetLogWindow()->ShowPosition(place.position);
            m_timeline.RunUntilIdle(200, 60000);
            m_timeline.End();
            const PixelShares picture = SharesOf(PictureOf(m_app.GetLogWindow()));
            m_shown = m_shown && ShowsText(picture);
            m_timeline.Current().note = "the log: " + Describe(picture);
        }
        m_probe.StopTicking();
        m_rssPeak = StatusMiB("VmHWM");
    }

    // Whether the log holds exactly what it held before and the load's lines.
    void CheckLog()
    {
        const wxString after = m_app.GetLogWindow()->GetValue();
        const wxString expected =
            m_before + ">> Quorrin opened successfully; Parsing file for script commands...\n" +
            wxString::FromUTF8(m_app.GetState().GetCommandList()) +
            (m_app.GetState().GetCommandCount() ? ">> Finished parsing;\n"
                                                : ">> Finished parsing; No commands DIRECTLY "
                                                  "using CHATSTR found;\n");
        m_same = after == expected;
    }

    void Quit()
    {
        m_timeline.Begin("Alt+X");
        PressAltX(milliseconds(0));
        RunUntilClosed(60000);
        m_timeline.End();
        m_quit = !m_frameAlive && m_quitSent != Clock::time_point();
        m_timeline.AttributeKeys();
    }

    int Print(const BenchScript& script) const
    {
        std::printf("script: %s, %ju bytes, %d commands, %zu bytes of log lines\n",
                    m_options.script.empty()
                        ? (m_options.shape + " " + std::to_string(m_options.mib) + " MiB").c_str()
                        : m_options.script.c_str(),
                    script.Bytes(), m_app.GetState().GetCommandCount(),
                    m_app.GetState().GetCommandList().size());
        std::printf("%-22s %12s %13s   %-19s %12s %12s\n", "step", "took", "longest stall",
                    "key median / max", "busy until", "CPU");
        for (const Step& step : m_timeline.steps)
            if (step.name != "start" && step.name != "Alt+X")
                PrintStep(m_timeline, step);
        std::printf("File menu clicked 300 ms after File > Load: %s\n", m_menuDuringLoad.c_str());
        std::printf("File menu clicked after the load: %s\n", m_menuAfterLoad.c_str());
        if (m_quit)
            std::printf("Alt+X: the window closed after %.0f ms\n", Ms(m_windowGone - m_quitSent));
        else
            std::printf("Alt+X: the window did not close\n");
        std::printf(
            "memory (resident): %.0f MiB before the load, %.0f MiB when it returned, %.0f MiB "
            "when idle, peak %.0f MiB\n",
            m_rssBefore, m_rssLoaded, m_rssIdle, m_rssPeak);
        std::printf("log text exactly the lines: %s; the log shows lines everywhere: %s\n",
                    m_same ? "yes" : "NO", m_shown ? "yes" : "NO");
        const double slowest = std::max({SlowestAnswer(m_timeline), m_menuDuringLoadMs,
                                         m_menuAfterLoadMs, Ms(m_windowGone - m_quitSent)});
        std::printf("slowest answer to input, during the load and after: %.0f ms (target <= 50 ms: "
                    "%s)\n",
                    slowest, Verdict(slowest <= 50));
        const double idle = Ms(m_timeline.steps[2].start - m_timeline.steps[1].start) +
                            m_timeline.steps[2].busyUntilMs;
        // Its target is a multiple of the command-line tool's time on the
        // same script, which scripts/bench measures beside it.
        std::printf("idle again %.0f ms after File > Load\n", idle);
        return m_same && m_shown && m_quit ? 0 : 1;
    }

private:
    // The keys, the menu's opening and closing and the frame's end, as
    // they reach the window.
    void WatchFrame()
    {
        m_frame.Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
            if (event.GetKeyCode() == WXK_PAUSE)
                m_timeline.keys.emplace_back(Clock::now(), event.GetTimestamp());
            event.Skip();
        });
        m_frame.Bind(wxEVT_MENU_OPEN, [this](wxMenuEvent& event) {
            if (m_menu.waiting && m_menu.opened == Clock::time_point())
            {
                m_menu.opened = Clock::now();
                m_probe.Key("Escape", false, [](Clock::time_point) {});
            }
            event.Skip();
        });
        m_frame.Bind(wxEVT_MENU_CLOSE, [this](wxMenuEvent& event) {
            if (m_menu.waiting && m_menu.opened != Clock::time_point())
            {
                m_menu.closed = Clock::now();
                m_menu.waiting = false;
                m_probe.MovePointer(m_rest.x, m_rest.y);
            }
            event.Skip();
        });
        m_frame.Bind(wxEVT_DESTROY, [this](wxWindowDestroyEvent& event) {
            if (event.GetEventObject() == &m_frame)
                m_windowGone = Clock::now();
            event.Skip();
        });
    }

    void PressAltX(milliseconds delay)
    {
        m_probe.Key(
            "x", true, [this](Clock::time_point at) { m_quitSent = at; }, delay);
    }

    // Until the frame is gone, or limitMs into the current step.
    void RunUntilClosed(double limitMs)
    {
        m_timeline.RunUntil([this, limitMs] {
            return !m_frameAlive || Ms(Clock::now() - m_timeline.Current().start) > limitMs;
        });
    }

    CommandEnumApp& m_app;
    CommandEnumFrame& m_frame;
    const BenchOptions& m_options;
    Timeline m_timeline;
    TickTimer m_timer;
    InputProbe m_probe;
    MenuProbe m_menu;
    wxPoint m_rest;
    wxRect m_bar;
    Clock::time_point m_quitSent, m_windowGone;
    wxWeakRef<wxWindow> m_frameAlive;
    wxString m_before;
    double m_rssBefore = 0, m_rssLoaded = 0, m_rssIdle = 0, m_rssPeak = 0;
    std::string m_menuDuringLoad, m_menuAfterLoad;
    double m_menuDuringLoadMs = 0, m_menuAfterLoadMs = 0;
    bool m_shown = false, m_same = false, m_quit = false;
};

int Measure(CommandEnumApp& app, const BenchOptions& options)
{
    BenchScript script;
    if (!script.Prepare(options))
        return 1;
    LoadRun run(app, options);
    if (!run.StartProbe())
    {
        script.CleanUp();
        return 1;
    }
    run.Settle();
    run.Load(script);
    if (options.quitDuringLoad)
    {
        const int status = run.FinishQuitDuringLoad();
        script.CleanUp();
        return status;
    }
    run.ProbeMenus();
    run.Scroll();
    run.CheckLog();
    script.CleanUp();
    run.Quit();
    return run.Print(script);
}

bool ReadBenchArguments(int argc, char** argv, BenchOptions& options)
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
    BenchOptions options;
    if (!ReadBenchArguments(argc, argv, options))
    {
        std::fputs(
            "usage: quorrin-log-bench [dense|sparse|nomsg MIB | SCRIPT] [--quit-during-load]\n",
            stderr);
        return 2;
    }
    GuiRun run;
    run.program = "quorrin-log-bench";
    run.beforeInit = [] { delete wxLog::SetActiveTarget(new wxLogStderr); };
    run.body = [&options](CommandEnumApp& app) { return Measure(app, options); };
    // The toolkit is given no arguments: they are the bench's own.
    return RunInsideApp(1, argv, run);
}
