#include "Arguments.h"

#include "platform/Utf8Arguments.h"

std::vector<std::string> ProgramArguments(int argc, char** argv)
{
    return quorrin::platform::Utf8Arguments(argc, argv);
}
