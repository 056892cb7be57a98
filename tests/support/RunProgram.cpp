#include "RunProgram.h"

const std::string& CommandsProgram()
{
    static const std::string program = QUORRIN_COMMANDS;
    return program;
}
