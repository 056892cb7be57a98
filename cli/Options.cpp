#include "Options.h"

#include <getopt.h>

const char kUsage[] = "usage: quorrin-commands [-n | -c] [-r] [-o FILE] SCRIPT...\n";
const char kHelp[] = "\n"
                     "Lists the CHATSTR trigger commands of Iptscrae scripts, one script after\n"
                     "the other in the order given; - reads a script from standard input.\n"
                     "\n"
                     "  -n, --line-numbers  print SCRIPT:LINE: COMMAND for each command\n"
                     "  -c, --count         print SCRIPT:COUNT for each script\n"
                     "  -r, --recursive     list every *.ipt file below each folder given, in\n"
                     "                      byte order of their paths; links to folders are\n"
                     "                      not followed\n"
                     "  -o, --output FILE   write to FILE instead of standard output; an\n"
                     "                      earlier FILE is replaced only once all is written,\n"
                     "                      and never when it is one of the scripts\n"
                     "  -h, --help          show this help and exit\n"
                     "      --version       show the version and exit\n"
                     "      --              end the options: what follows are scripts\n"
                     "\n"
                     "Without -n or -c each script's list is printed as the window saves it.\n"
                     "Exit status: 0 on success, 1 when a script cannot be read or the\n"
                     "output cannot be written, 2 on a usage error.\n";

namespace
{

enum
{
    OPT_VERSION = 256
};

const option kLongOptions[] = {
    {"line-numbers", no_argument, nullptr, 'n'},
    {"count", no_argument, nullptr, 'c'},
    {"recursive", no_argument, nullptr, 'r'},
    {"output", required_argument, nullptr, 'o'},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, OPT_VERSION},
    {nullptr, 0, nullptr, 0},
};

Options UsageError(std::string message)
{
    Options options;
    options.action = Options::Action::UsageError;
    options.error = std::move(message);
    return options;
}

// A long option as typed, without any "=VALUE".
std::string TypedLongOption(const char* argument)
{
    const std::string typed = argument;
    return typed.substr(0, typed.find('='));
}

bool IsLongOptionValue(int value)
{
    for (const option* known = kLongOptions; known->name; ++known)
        if (known->val == value)
            return true;
    return false;
}

// getopt_long has just refused the argument before optind. A long option
// leaves its own argument there; a short one is only known by its letter,
// as it may stand in a group such as "-nx".
Options Refused(int result, char** argv)
{
    const char* const argument = argv[optind - 1];
    const bool longOption = argument[0] == '-' && argument[1] == '-';
    if (result == ':')
    {
        const std::string name = longOption ? TypedLongOption(argument)
                                            : std::string("-") + static_cast<char>(optopt);
        return UsageError("option '" + name + "' needs a FILE");
    }
    // A known long option is refused only for a value it does not take.
    if (longOption && optopt != 0 && IsLongOptionValue(optopt))
        return UsageError("option '" + TypedLongOption(argument) + "' takes no argument");
    if (optopt != 0)
        return UsageError(std::string("unknown option '-") + static_cast<char>(optopt) + "'");
    return UsageError("unknown option '" + TypedLongOption(argument) + "'");
}

} // namespace

Options ParseOptions(int argc, char** argv)
{
    Options options;
    opterr = 0;
    // getopt_long moves the scripts behind the options it finds after them.
    for (int opt; (opt = getopt_long(argc, argv, ":nchro:", kLongOptions, nullptr)) != -1;)
    {
        switch (opt)
        {
        case 'n':
            options.lineNumbers = true;
            break;
        case 'c':
            options.count = true;
            break;
        case 'r':
            options.recursive = true;
            break;
        case 'o':
            options.output = optarg;
            break;
        case 'h':
            options.action = Options::Action::Help;
            return options;
        case OPT_VERSION:
            options.action = Options::Action::Version;
            return options;
        default:
            return Refused(opt, argv);
        }
    }
    if (optind == argc)
        return UsageError("no script given");
    options.scripts.assign(argv + optind, argv + argc);
    return options;
}
