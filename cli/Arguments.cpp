#include "Arguments.h"

#include "platform/Arguments.h"

std::vector<std::string> ProgramArguments(int argc, char** argv)
{
    return quorrin::platform::ProgramArguments(argc, argv);
}
