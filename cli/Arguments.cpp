#include "Arguments.h"

#include "Wildcards.h"
#include "platform/Utf8Arguments.h"

std::vector<std::string> ProgramArguments(int argc, char** argv)
{
    std::vector<std::string> arguments = quorrin::platform::Utf8Arguments(argc, argv);
    // On Windows no shell expands * and ?: the program does, as Windows
    // programs do.
    const std::string typed = quorrin::platform::CommandLineAsTyped();
    if (typed.empty())
        return arguments;
    return quorrin::WithWildcardsExpanded(std::move(arguments), quorrin::QuotedArguments(typed));
}
