// quorrin-commands: lists a script's trigger commands on standard output, in
// the same form as the saved command list, or one SCRIPT:LINE: COMMAND line
// each with -n; with -o the same text goes to a file, saved as the window
// saves its list.
#include "scan/CommandListText.h"
#include "scan/SafeFileWriter.h"
#include "scan/ScriptReader.h"
#include "scan/TriggerScanner.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <getopt.h>
#include <string>

namespace
{

constexpr char kProgram[] = "quorrin-commands";
constexpr char kUsage[] = "usage: quorrin-commands [-n] [-o FILE] SCRIPT\n";

void PrintHelp()
{
    std::printf("%s"
                "Lists the CHATSTR trigger commands of an Iptscrae script.\n"
                "\n"
                "  -n, --line-numbers  print SCRIPT:LINE: COMMAND for each command\n"
                "  -o, --output FILE   write to FILE instead of standard output; an\n"
                "                      earlier FILE is replaced only once all is written\n"
                "  -h, --help          show this help and exit\n"
                "      --version       show the version and exit\n"
                "\n"
                "Exit status: 0 on success, 1 when the script cannot be read or the\n"
                "output cannot be written, 2 on a usage error.\n",
                kUsage);
}

int UsageError(const char* message)
{
    if (message)
        std::fprintf(stderr, "%s: %s\n", kProgram, message);
    std::fputs(kUsage, stderr);
    return 2;
}

std::string LineNumbered(const std::string& script, const std::string& raw, const std::string& text,
                         const std::vector<quorrin::TriggerCommand>& commands)
{
    const std::vector<std::size_t> lines = quorrin::KeywordLines(raw, commands);
    std::string out;
    for (std::size_t i = 0; i < commands.size(); ++i)
    {
        out += script;
        out += ':';
        out += std::to_string(lines[i]);
        out += ": ";
        out.append(text, commands[i].offset, commands[i].length);
        out += '\n';
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    bool lineNumbers = false;
    const char* output = nullptr;
    enum
    {
        OPT_VERSION = 256
    };
    static const option options[] = {
        {"line-numbers", no_argument, nullptr, 'n'},
        {"output", required_argument, nullptr, 'o'},
        {"help", no_argument, nullptr, 'h'},
        {"version", no_argument, nullptr, OPT_VERSION},
        {nullptr, 0, nullptr, 0},
    };
    opterr = 0;
    for (int opt; (opt = getopt_long(argc, argv, "+:nho:", options, nullptr)) != -1;)
    {
        switch (opt)
        {
        case 'n':
            lineNumbers = true;
            break;
        case 'o':
            output = optarg;
            break;
        case ':':
            return UsageError(
                (std::string("option '") + argv[optind - 1] + "' needs a FILE").c_str());
        case 'h':
            PrintHelp();
            return 0;
        case OPT_VERSION:
            std::printf("%s %s\n", kProgram, quorrin::kVersionText);
            return 0;
        default:
        {
            const std::string option = optopt ? std::string("-") + static_cast<char>(optopt)
                                              : argv[optind - 1];
            return UsageError(("unknown option '" + option + "'").c_str());
        }
        }
    }
    if (optind == argc)
        return UsageError("no script given");
    if (optind + 1 != argc)
        return UsageError("only one script at a time");
    const std::string script = argv[optind];

    std::FILE* stream = quorrin::OpenScriptFile(script.c_str());
    if (!stream)
    {
        const int error = errno;
        std::fprintf(stderr, "%s: %s: %s\n", kProgram, script.c_str(),
                     quorrin::ReadFailureReason(quorrin::ReadStatus::ReadError, error).c_str());
        return 1;
    }
    std::string raw;
    const quorrin::ReadStatus status = quorrin::ReadWholeStream(stream, raw);
    const int readError = errno;
    static_cast<void>(std::fclose(stream)); // only read: a failed close loses nothing
    if (status != quorrin::ReadStatus::Ok)
    {
        std::fprintf(stderr, "%s: %s: %s\n", kProgram, script.c_str(),
                     quorrin::ReadFailureReason(status, readError).c_str());
        return 1;
    }

    // Header and lines are written one after the other rather than joined,
    // which would copy all the lines once more.
    std::string header;
    std::string lines;
    if (lineNumbers)
    {
        std::string text = raw;
        quorrin::NormalizeLineBreaks(text);
        lines = LineNumbered(script, raw, text, quorrin::FindTriggerCommands(text));
    }
    else
    {
        quorrin::NormalizeLineBreaks(raw);
        header = quorrin::CommandListHeader(quorrin::BaseName(script));
        lines = quorrin::CommandLines(raw, quorrin::FindTriggerCommands(raw));
    }

    if (output)
    {
        const quorrin::SaveResult saved = quorrin::SaveFile(output, {header, lines});
        if (saved.status != quorrin::SaveStatus::Ok)
        {
            std::fprintf(stderr, "%s: %s: %s\n", kProgram, output, std::strerror(saved.error));
            return 1;
        }
        return 0;
    }
    if (std::fwrite(header.data(), 1, header.size(), stdout) != header.size() ||
        std::fwrite(lines.data(), 1, lines.size(), stdout) != lines.size() ||
        std::fflush(stdout) != 0)
    {
        std::fprintf(stderr, "%s: standard output: %s\n", kProgram, std::strerror(errno));
        return 1;
    }
    return 0;
}
