// window_under_limit SCRIPT: the window started as the program starts it,
// SCRIPT loaded as File > Load does, then the log's text on standard output
// ("window started" on standard error comes before the load).
// The window's memory sweep runs it under address-space limits, so that the
// toolkit's start-up lives under the limit too.
#include "CommandEnumFrame.h"
#include "GuiHarness.h"

#include <wx/utils.h>

#include <cstdio>
#include <string>
#include <sys/resource.h>

namespace
{

// The window draws and the log lays out its text over a few turns of the
// event loop: the toolkit's lazy work under the limit as a user would see it.
void LetTheWindowSettle()
{
    for (int i = 0; i < 20; ++i)
    {
        wxMilliSleep(5);
        wxYield();
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: window_under_limit SCRIPT\n");
        return 2;
    }
    const wxString script = wxString::FromUTF8(argv[1]);
    GuiRun run;
    run.program = "window_under_limit";
    run.body = [&script](CommandEnumApp& app) {
        LetTheWindowSettle();
        std::fputs("window started\n", stderr);
        app.GetFrame()->LoadScript(script);
        LetTheWindowSettle();
        // The report on the load is not part of what the limit tests.
        rlimit limit{};
        if (::getrlimit(RLIMIT_AS, &limit) == 0)
        {
            limit.rlim_cur = limit.rlim_max;
            ::setrlimit(RLIMIT_AS, &limit);
        }
        const std::string log = app.GetLogWindow()->GetText().utf8_string();
        return std::fwrite(log.data(), 1, log.size(), stdout) == log.size() &&
                       std::fflush(stdout) == 0
                   ? 0
                   : 3;
    };
    // The toolkit is given no arguments: they are the child's own.
    return RunInsideApp(1, argv, run);
}
