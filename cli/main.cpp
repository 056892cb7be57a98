// quorrin-commands: lists scripts' trigger commands on standard output, in
// the same form as the saved command list, or one SCRIPT:LINE: COMMAND line
// each with -n, or a SCRIPT:COUNT line per script with -c; with -o the same
// text goes to a file, saved as the window saves its list.
#include "Arguments.h"
#include "ListCommands.h"
#include "Options.h"
#include "Report.h"

#include "CommandListText.h"
#include "FailureReason.h"
#include "ScriptLoader.h"
#include "TextOutput.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <string>
#include <vector>

namespace
{

std::terminate_handler g_usualTerminate = nullptr;

// Memory can be so short that not even the exception telling so can be
// made; the run ends here then. Any other end is left to the usual handler.
[[noreturn]] void OnTerminate()
{
    if (!std::current_exception() && !std::malloc(1024))
    {
        ReportFailure(quorrin::FailureReason(ENOMEM));
        std::_Exit(2);
    }
    g_usualTerminate();
    std::abort();
}

// Help and version text: a full or closed standard output is a failure,
// as it is for a list.
int Print(const std::string& text)
{
    if (!quorrin::WriteText(stdout, text) || std::fflush(stdout) != 0)
    {
        ReportWriteError();
        return 2;
    }
    return 0;
}

int Run(int argc, char** argv)
{
    // The arguments as the core takes paths (UTF-8 on Windows).
    std::vector<std::string> arguments = ProgramArguments(argc, argv);
    std::vector<char*> pointers;
    pointers.reserve(arguments.size() + 1);
    for (std::string& argument : arguments)
        pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    const Options options = ParseOptions(static_cast<int>(arguments.size()), pointers.data(),
                                         quorrin::ScriptLoader::StandardInputIsTerminal());
    switch (options.action)
    {
    case Options::Action::Help:
        return Print(std::string(kUsage) + kHelp);
    case Options::Action::Version:
        return Print(std::string(kProgram) + ' ' + quorrin::kVersionText + '\n' +
                     quorrin::kLicenceNotice);
    case Options::Action::UsageError:
        ReportFailure(options.error);
        quorrin::WriteText(stderr, kTryHelp);
        return 2;
    case Options::Action::List:
        break;
    }
    return ListCommands(options);
}

} // namespace

int main(int argc, char** argv)
{
    g_usualTerminate = std::set_terminate(OnTerminate);
    try
    {
        return Run(argc, argv);
    }
    catch (const std::bad_alloc&)
    {
        // Before any script, or between them: the arguments, the buffers.
        ReportFailure(quorrin::FailureReason(ENOMEM));
        return 2;
    }
}
