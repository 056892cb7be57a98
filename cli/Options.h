// The command line of quorrin-commands: what the user asked for, or the
// usage error to report. Reads the arguments only; runs nothing.
//
// Options may come before, between and after the scripts; "--" ends them.
// A usage error names the option as the user typed it.
#ifndef QUORRIN_CLI_OPTIONS_H
#define QUORRIN_CLI_OPTIONS_H

#include <string>
#include <vector>

inline constexpr char kProgram[] = "quorrin-commands";

// The script that names standard input, and the name it is shown under.
inline constexpr char kStandardInputArgument[] = "-";
inline constexpr char kStandardInputName[] = "(standard input)";

struct Options
{
    enum class Action
    {
        List,       // list the scripts' commands
        Help,       // print the help text
        Version,    // print the version
        UsageError, // report error and the usage line
    };

    Action action = Action::List;
    std::string error;                // for UsageError
    bool lineNumbers = false;         // -n: SCRIPT:LINE: COMMAND lines
    bool count = false;               // -c: SCRIPT:COUNT lines (before -n)
    bool recursive = false;           // -r: folders stand for the *.ipt files below them
    const char* output = nullptr;     // -o FILE, or standard output
    std::vector<std::string> scripts; // in the order given
};

Options ParseOptions(int argc, char** argv);

// The help text, and the usage line that ends it and every usage error.
extern const char kUsage[];
extern const char kHelp[];

#endif
