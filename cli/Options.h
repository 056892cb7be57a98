// The command line of quorrin-commands: what the user asked for, or the
// usage error to report. Reads the arguments only; runs nothing.
//
// Options may come before, between and after the scripts; "--" ends them.
// Long options may be shortened to any unambiguous start. A usage error
// names the option as the user typed it, and for a letter in a group such as
// "-n.ipt", the group too.
#ifndef QUORRIN_CLI_OPTIONS_H
#define QUORRIN_CLI_OPTIONS_H

#include <string>
#include <vector>

inline constexpr char kProgram[] = "quorrin-commands";

// The script that names standard input (and, after -o, standard output), and
// the name standard input is shown under.
inline constexpr char kStandardInputArgument[] = "-";
inline constexpr char kStandardInputName[] = "(standard input)";

struct Options
{
    enum class Action
    {
        List,       // list the scripts' commands
        Help,       // print the help text
        Version,    // print the version
        UsageError, // report error and where help is found
    };

    Action action = Action::List;
    std::string error;            // for UsageError
    bool lineNumbers = false;     // -n: SCRIPT:LINE: COMMAND lines
    bool column = false;          // --column: SCRIPT:LINE:COLUMN: COMMAND lines (implies -n)
    bool count = false;           // -c: SCRIPT:COUNT lines (before -n)
    bool json = false;            // --json: JSON Lines, with -c the counts only
    bool withFileName = true;     // -H; --no-filename drops SCRIPT: from -n and -c lines
    bool recursive = false;       // -r: folders stand for the *.ipt files below them
    bool followLinks = false;     // -R: as -r, following every link met on the way
    const char* output = nullptr; // -o FILE, or standard output (also for -o -)
    // In the order given; they point into the arguments, which outlive them.
    // Empty with -r means the current folder.
    std::vector<const char*> scripts;
};

// inputIsTerminal: whether standard input is a terminal (a console on
// Windows), which is not read when no script is named.
Options ParseOptions(int argc, char** argv, bool inputIsTerminal);

// The usage line and the help text that follows it; the line that follows a
// usage error's reason.
extern const char kUsage[];
extern const char kHelp[];
extern const char kTryHelp[];

#endif
