// The command line of quorrin-commands: what the user asked for, or the
// usage error to report. Reads the arguments only; runs nothing.
#ifndef QUORRIN_CLI_OPTIONS_H
#define QUORRIN_CLI_OPTIONS_H

#include <string>

inline constexpr char kProgram[] = "quorrin-commands";

struct Options
{
    enum class Action
    {
        List,       // list the script's commands
        Help,       // print the help text
        Version,    // print the version
        UsageError, // report error and the usage line
    };

    Action action = Action::List;
    std::string error;            // for UsageError
    bool lineNumbers = false;     // -n: SCRIPT:LINE: COMMAND lines
    const char* output = nullptr; // -o FILE, or standard output
    std::string script;
};

Options ParseOptions(int argc, char** argv);

// The help text, and the usage line that ends it and every usage error.
extern const char kUsage[];
extern const char kHelp[];

#endif
