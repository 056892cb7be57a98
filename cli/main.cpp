// quorrin-commands: lists scripts' trigger commands on standard output, in
// the same form as the saved command list, or one SCRIPT:LINE: COMMAND line
// each with -n, or a SCRIPT:COUNT line per script with -c; with -o the same
// text goes to a file, saved as the window saves its list.
#include "Arguments.h"
#include "ListCommands.h"
#include "Options.h"

#include "CommandListText.h"
#include "platform/Console.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    // The arguments as the core takes paths (UTF-8 on Windows).
    std::vector<std::string> arguments = ProgramArguments(argc, argv);
    std::vector<char*> pointers;
    pointers.reserve(arguments.size() + 1);
    for (std::string& argument : arguments)
        pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    const Options options = ParseOptions(static_cast<int>(arguments.size()), pointers.data());
    switch (options.action)
    {
    case Options::Action::Help:
        quorrin::platform::WriteText(stdout, std::string(kUsage) + kHelp);
        return 0;
    case Options::Action::Version:
        quorrin::platform::WriteText(stdout, std::string(kProgram) + " " + quorrin::kVersionText +
                                                 "\n");
        return 0;
    case Options::Action::UsageError:
        quorrin::platform::WriteText(stderr, std::string(kProgram) + ": " + options.error + "\n" +
                                                 kUsage);
        return 2;
    case Options::Action::List:
        break;
    }
    return ListCommands(options);
}
