// Starts the real application as the program does (the toolkit, then
// CommandEnumApp's OnInit with its window), runs a piece of work inside its
// event loop once that runs, and then closes every window and shuts the
// toolkit down. For the window tests, the screenshot tool and the log bench.
#ifndef QUORRIN_TESTS_SUPPORT_GUIHARNESS_H
#define QUORRIN_TESTS_SUPPORT_GUIHARNESS_H

#include "CommandEnumApp.h"

#include <functional>

struct GuiRun
{
    // What names the program in messages.
    const char* program = "quorrin";
    // Runs once the toolkit has started, before OnInit.
    std::function<void()> beforeInit;
    // The work; what it returns is the result of RunInsideApp.
    std::function<int(CommandEnumApp& app)> body;
};

// 1 when the toolkit cannot start (no display) or OnInit fails; otherwise
// what the body returned.
int RunInsideApp(int argc, char** argv, const GuiRun& run);

#endif
