/*
 * Paths that the build sets as macros, kept in function-local statics.
 */
#include "RunProgram.h"

const std::string& CommandsProgram()
{
    static const std::string program = QUORRIN_COMMANDS;
    return program;
}

const std::string& CommandsTestBuild()
{
    static const std::string program = QUORRIN_COMMANDS_TEST_BUILD;
    return program;
}
