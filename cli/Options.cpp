#include "Options.h"

#include <getopt.h>

const char kUsage[] = "usage: quorrin-commands [-n] [-o FILE] SCRIPT\n";
const char kHelp[] = "Lists the CHATSTR trigger commands of an Iptscrae script.\n"
                     "\n"
                     "  -n, --line-numbers  print SCRIPT:LINE: COMMAND for each command\n"
                     "  -o, --output FILE   write to FILE instead of standard output; an\n"
                     "                      earlier FILE is replaced only once all is written\n"
                     "  -h, --help          show this help and exit\n"
                     "      --version       show the version and exit\n"
                     "\n"
                     "Exit status: 0 on success, 1 when the script cannot be read or the\n"
                     "output cannot be written, 2 on a usage error.\n";

namespace
{

Options UsageError(std::string message)
{
    Options options;
    options.action = Options::Action::UsageError;
    options.error = std::move(message);
    return options;
}

} // namespace

Options ParseOptions(int argc, char** argv)
{
    enum
    {
        OPT_VERSION = 256
    };
    static const option kLongOptions[] = {
        {"line-numbers", no_argument, nullptr, 'n'},
        {"output", required_argument, nullptr, 'o'},
        {"help", no_argument, nullptr, 'h'},
        {"version", no_argument, nullptr, OPT_VERSION},
        {nullptr, 0, nullptr, 0},
    };
    Options options;
    opterr = 0;
    for (int opt; (opt = getopt_long(argc, argv, "+:nho:", kLongOptions, nullptr)) != -1;)
    {
        switch (opt)
        {
        case 'n':
            options.lineNumbers = true;
            break;
        case 'o':
            options.output = optarg;
            break;
        case ':':
            return UsageError(std::string("option '") + argv[optind - 1] + "' needs a FILE");
        case 'h':
            options.action = Options::Action::Help;
            return options;
        case OPT_VERSION:
            options.action = Options::Action::Version;
            return options;
        default:
        {
            const std::string option = optopt ? std::string("-") + static_cast<char>(optopt)
                                              : argv[optind - 1];
            return UsageError("unknown option '" + option + "'");
        }
        }
    }
    if (optind == argc)
        return UsageError("no script given");
    if (optind + 1 != argc)
        return UsageError("only one script at a time");
    options.script = argv[optind];
    return options;
}
