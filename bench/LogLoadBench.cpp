// quorrin-log-bench [HANDLERS]: times the load of a generated script with
// 50,000 commands (10,000 chat handlers) through the real window, then, for
// comparison, appending the same log lines one at a time to a fresh log
// control of the same kind. Needs a display: run it under xvfb-run.
#include "ScriptShapes.h"

#include "GuiHarness.h"

#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/log.h>
#include <wx/panel.h>
#include <wx/tokenzr.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace
{

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Lets the toolkit lay out and draw what was appended.
void Settle()
{
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
        loop->Yield();
}

bool WriteFile(const std::string& path, const std::string& bytes)
{
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    return std::fclose(out) == 0 && written;
}

int Measure(CommandEnumApp& app, std::size_t handlers)
{
    char folder[] = "/tmp/quorrin-log-bench-XXXXXX";
    if (!::mkdtemp(folder))
    {
        std::perror("quorrin-log-bench: mkdtemp");
        return 1;
    }
    const std::string path = std::string(folder) + "/quorrin.ipt";
    const bool written = WriteFile(path, quorrin::bench::MakeChatScript(handlers));
    Settle();

    const wxString before = g_logWindow->GetValue();
    const Clock::time_point loadStart = Clock::now();
    const int loaded = written ? app.ParseScript(path) : 0;
    const double loadMs = MillisecondsSince(loadStart);
    Settle();
    const double loadSettledMs = MillisecondsSince(loadStart);
    static_cast<void>(std::remove(path.c_str()));
    ::rmdir(folder);
    if (!loaded)
    {
        std::fprintf(stderr, "quorrin-log-bench: the generated script did not load\n");
        return 1;
    }
    const wxString after = g_logWindow->GetValue();

    // The same lines, one append each, into a log control like the window's.
    auto* frame = new wxFrame(nullptr, wxID_ANY, "line by line", wxPoint(340, 20),
                              wxSize(310, 280));
    frame->Show(true);
    auto* panel = new wxPanel(frame, wxID_ANY, wxDefaultPosition, wxSize(315, 280));
    auto* log = new wxTextCtrl(panel, wxID_ANY, wxEmptyString, wxPoint(10, 10), wxSize(280, 160),
                               wxTE_MULTILINE | wxTE_READONLY);
    *log << before;
    Settle();
    const wxArrayString lines = wxStringTokenize(after.Mid(before.length()), "\n",
                                                 wxTOKEN_RET_DELIMS);
    const Clock::time_point lineStart = Clock::now();
    for (const wxString& line : lines)
        *log << line;
    const double lineMs = MillisecondsSince(lineStart);
    Settle();
    const double lineSettledMs = MillisecondsSince(lineStart);
    const bool same = log->GetValue() == after;
    frame->Destroy();

    std::printf("script: %d commands, %zu bytes of log lines\n", app.m_commandCount,
                app.m_commandList.size());
    std::printf("ParseScript (one append):  %8.1f ms, %8.1f ms until the window is idle\n", loadMs,
                loadSettledMs);
    std::printf("line by line (%zu appends): %8.1f ms, %8.1f ms until the window is idle\n",
                lines.size(), lineMs, lineSettledMs);
    std::printf("same final text: %s\n", same ? "yes" : "NO");
    return same ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    const std::size_t handlers = argc > 1 ? std::strtoul(argv[1], nullptr, 10)
                                          : 50000 / quorrin::bench::kCommandsPerChatHandler;
    GuiRun run;
    run.program = "quorrin-log-bench";
    run.beforeInit = [] { delete wxLog::SetActiveTarget(new wxLogStderr); };
    run.body = [handlers](CommandEnumApp& app) { return Measure(app, handlers); };
    return RunInsideApp(argc, argv, run);
}
