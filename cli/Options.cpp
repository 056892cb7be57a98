/*
 * Turns the argument vector into an Options value in a single pass from left to right.
 * ParseOptions sorts each argument into a script, a long option or a group of letters; ByName and
 * ByLetter look the options up in one shared table, and the id found there goes to Apply, which
 * sets the matching fields. Settings are overwritten in the order typed, so the later of two
 * opposing options wins. The scripts and the output name stay pointers into argv, which must
 * therefore outlive the result.
 */
#include "Options.h"

#include <cstring>

const char kUsage[] = "usage: quorrin-commands [OPTION]... [SCRIPT]...\n";
const char kTryHelp[] = "Try 'quorrin-commands --help' for more information.\n";
const char kHelp[] =
    "\n"
    "Lists the CHATSTR trigger commands of Iptscrae scripts, one script after\n"
    "the other in the order given; - reads a script from standard input, and so\n"
    "does a pipe or FIFO named. With no SCRIPT (and no -r) standard input is\n"
    "read, unless it is a terminal.\n"
    "\n"
    "  -n, --line-numbers  print SCRIPT:LINE: COMMAND for each command\n"
    "      --column        print SCRIPT:LINE:COLUMN: COMMAND for each command, the\n"
    "                      column counted in bytes from 1 (a tab is one byte)\n"
    "  -c, --count         print SCRIPT:COUNT for each script\n"
    "      --json          print JSON Lines: {\"file\", \"line\", \"column\", \"command\"}\n"
    "                      for each command and {\"file\", \"count\"} for each\n"
    "                      script (with -c the counts only); a command or file\n"
    "                      name that is not UTF-8 is shown with U+FFFD and its\n"
    "                      bytes given in base64 as \"command_bytes\", \"file_bytes\"\n"
    "  -H, --with-filename start -n and -c lines with SCRIPT: (the default)\n"
    "  -h, --no-filename   leave SCRIPT: out of -n and -c lines\n"
    "  -r, --recursive     list every *.ipt file (.ipt in any case) below each\n"
    "                      folder given (the current folder when none is), in\n"
    "                      byte order of their paths; links met on the way are\n"
    "                      not followed, FIFOs and devices are passed over\n"
    "  -R, --dereference-recursive\n"
    "                      the same, following every link\n"
    "  -o, --output FILE   write to FILE instead of standard output (- is\n"
    "                      standard output); an earlier FILE is replaced only\n"
    "                      once all is written, and never when it is one of\n"
    "                      the scripts\n"
    "      --help          show this help and exit\n"
    "      --version       show the version and exit\n"
    "      --              end the options: what follows are scripts\n"
    "\n"
    "Without -n, --column, -c or --json each script's list is printed as the\n"
    "window saves it.\n"
#ifdef _WIN32
    "\n"
    "On Windows /? shows this help too, * and ? in a SCRIPT typed without quotes\n"
    "stand for the names they match (in byte order; one matching none is taken\n"
    "as typed), and -r joins the names below a folder with the separator typed\n"
    "in it (\\ when there is none).\n"
#endif
    "\n"
    "Exit status: 0 when a command was listed (or counted), 1 when none was,\n"
    "2 on an error (a script that cannot be read, a usage error, a failed\n"
    "write or save, memory running out). An error on one script does not stop\n"
    "the others from being listed. A script that looks like UTF-16 text is\n"
    "listed all the same, with a word on standard error.\n";

namespace
{

// Starts above 255, the highest value a letter can have as an unsigned char, so ByLetter can never
// match an option that has a long name only.
enum Id
{
    kColumn = 256,
    kJson,
    kHelpOption,
    kVersion,
};

struct Known
{
    const char* name; // long name
    int id;           // the letter, or an Id for a long option only
    // When true, ParseOptions finds a file name before it calls Apply, which compares that name
    // without a null check.
    bool takesFile;
};

// A new row also needs a case in Apply, whose switch has no default: an id without one would be
// accepted and do nothing. The help text is kept by hand, apart from this table.
const Known kKnown[] = {
    {"line-numbers", 'n', false},  {"column", kColumn, false},
    {"count", 'c', false},         {"json", kJson, false},
    {"with-filename", 'H', false}, {"no-filename", 'h', false},
    {"recursive", 'r', false},     {"dereference-recursive", 'R', false},
    {"output", 'o', true},         {"help", kHelpOption, false},
    {"version", kVersion, false},
};

// Starts from fresh Options, so whatever was parsed before the error is dropped.
Options UsageError(std::string message)
{
    Options options;
    options.action = Options::Action::UsageError;
    options.error = std::move(message);
    return options;
}

const Known* ByLetter(char letter)
{
    // The cast keeps bytes above 127 from turning negative where char is signed.
    for (const Known& known : kKnown)
        if (known.id == static_cast<unsigned char>(letter))
            return &known;
    return nullptr;
}

// The long option a typed name stands for: itself, or the only one it starts;
// nullptr with the message to give otherwise.
const Known* ByName(const std::string& typed, std::string& error)
{
    const Known* found = nullptr;
    int starts = 0;
    std::string candidates;
    for (const Known& known : kKnown)
    {
        // An exact name wins at once, even if a longer name were to begin with it.
        if (typed == known.name)
            return &known;
        // Compares just the typed length: "col" fits column alone, while "co" fits column and
        // count and is ambiguous. An empty name, as in "--=x", fits all rows and is ambiguous too.
        // "--h" means help, although the letter h means no-filename.
        if (std::strncmp(known.name, typed.c_str(), typed.size()) == 0)
        {
            // The old value of starts decides on the separator, so the first candidate gets none:
            // "'--column', '--count'".
            candidates += std::string(starts++ ? ", " : "") + "'--" + known.name + "'";
            found = &known;
        }
    }
    if (starts == 1)
        return found;
    error = starts ? "option '--" + typed + "' is ambiguous: " + candidates
                   : "unknown option '--" + typed + "'";
    return nullptr;
}

// Takes what an option asks for; false when it ends the parse (help, version).
bool Apply(int id, const char* file, Options& options)
{
    switch (id)
    {
    case 'n':
        options.lineNumbers = true;
        break;
    case kColumn:
        options.column = true;
        // PutScriptList looks at column only in its line number branch, so column has to switch
        // that on.
        options.lineNumbers = true;
        break;
    case 'c':
        options.count = true;
        break;
    case kJson:
        options.json = true;
        break;
    case 'H':
        options.withFileName = true;
        break;
    case 'h':
        options.withFileName = false;
        break;
    case 'R':
        options.followLinks = true;
        options.recursive = true;
        break;
    case 'r':
        // Clears what an earlier -R set: "-R -r" walks folders without following links.
        options.followLinks = false;
        options.recursive = true;
        break;
    case 'o':
        // Null stands for standard output, so "-o list.txt -o -" takes the earlier file back.
        options.output = std::strcmp(file, kStandardInputArgument) == 0 ? nullptr : file;
        break;
    case kHelpOption:
        options.action = Options::Action::Help;
        return false;
    case kVersion:
        options.action = Options::Action::Version;
        return false;
    }
    return true;
}

} // namespace

Options ParseOptions(int argc, char** argv, bool inputIsTerminal)
{
    Options options;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i)
    {
        const char* const argument = argv[i];
#ifdef _WIN32
        // Windows' own way of asking for help: no file is named "?".
        if (!optionsEnded && std::strcmp(argument, "/?") == 0)
        {
            options.action = Options::Action::Help;
            return options;
        }
#endif
        // A lone "-" and an empty argument count as scripts. Scripts and options may be mixed: in
        // "a.ipt -n" the option still applies, as nothing is listed during the parse.
        if (optionsEnded || argument[0] != '-' || argument[1] == '\0')
        {
            options.scripts.push_back(argument);
            continue;
        }
        if (argument[1] == '-')
        {
            if (argument[2] == '\0')
            {
                // A second "--" is then a script name, because the test above comes first.
                optionsEnded = true;
                continue;
            }
            // Splits at the first "=", so "--output=a=b" names the file "a=b". "--output=" gives
            // an empty name, not null, and so does not take the next argument.
            const char* const equals = std::strchr(argument, '=');
            const std::string typed = equals ? std::string(argument + 2, equals)
                                             : std::string(argument + 2);
            std::string error;
            const Known* known = ByName(typed, error);
            if (!known)
                return UsageError(error);
            if (equals && !known->takesFile)
                return UsageError("option '--" + typed + "' takes no argument");
            const char* file = equals ? equals + 1 : nullptr;
            if (known->takesFile && !file)
            {
                if (i + 1 == argc)
                    return UsageError("option '--" + typed + "' needs a FILE");
                // Takes the next argument whatever it looks like: "--output -n" writes to a file
                // called "-n". Advancing i keeps the loop from reading it again.
                file = argv[++i];
            }
            // Help and version end the parse here, so a mistake after them goes unreported, while
            // one before them is reported instead.
            if (!Apply(known->id, file, options))
                return options;
            continue;
        }
        // A group of letters; one that takes a FILE takes the rest of the
        // group or the next argument.
        for (const char* letter = argument + 1; *letter; ++letter)
        {
            const Known* known = ByLetter(*letter);
            const std::string option = std::string("-") + *letter;
            if (!known)
                return UsageError("unknown option '" + option + "'" +
                                  (argument[2] ? std::string(" in '") + argument + "'" : ""));
            const char* file = nullptr;
            if (known->takesFile)
            {
                // "-nolist.txt" sets line numbers and writes to "list.txt"; "-no list.txt" does
                // the same through the next argument.
                if (letter[1])
                    file = letter + 1;
                else if (i + 1 < argc)
                    file = argv[++i];
                else
                    return UsageError("option '" + option + "' needs a FILE");
            }
            if (!Apply(known->id, file, options))
                return options;
            // The rest of the group was the file name and must not be read as letters.
            if (file)
                break;
        }
    }
    // As grep, standard input when nothing is named; but no one waits at a
    // terminal for a script to be typed in.
    if (options.scripts.empty() && !options.recursive)
    {
        if (inputIsTerminal)
            return UsageError("no script given");
        // After this, an empty script list occurs only with a recursive option, which ListCommands
        // takes as the current folder. A "-" typed by the user is accepted even at a terminal.
        options.scripts.push_back(kStandardInputArgument);
    }
    return options;
}
