#include "ListCommands.h"

#include "CommandListText.h"
#include "Paths.h"
#include "SafeFileWriter.h"
#include "ScriptReader.h"
#include "TriggerScanner.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace
{

void ReportFailure(const std::string& file, const std::string& reason)
{
    std::fprintf(stderr, "%s: %s: %s\n", kProgram, file.c_str(), reason.c_str());
}

std::string LineNumbered(const std::string& script, const quorrin::ScriptScan& scan)
{
    std::string out;
    for (std::size_t i = 0; i < scan.commands.size(); ++i)
    {
        out += script;
        out += ':';
        out += std::to_string(scan.keywordLines[i]);
        out += ": ";
        out.append(scan.text, scan.commands[i].offset, scan.commands[i].length);
        out += '\n';
    }
    return out;
}

bool ReadScript(const std::string& script, std::string& bytes)
{
    quorrin::platform::File file;
    quorrin::ReadResult result = quorrin::OpenScript(script.c_str(), file);
    if (result.status == quorrin::ReadStatus::Ok)
        result = quorrin::ReadWholeScript(file, bytes);
    // Only read: a failed close loses nothing.
    static_cast<void>(file.Close());
    if (result.status != quorrin::ReadStatus::Ok)
    {
        ReportFailure(script, quorrin::ReadFailureReason(result));
        return false;
    }
    return true;
}

} // namespace

int ListCommands(const Options& options)
{
    std::string bytes;
    if (!ReadScript(options.script, bytes))
        return 1;

    // Header and lines are written one after the other rather than joined,
    // which would copy all the lines once more.
    std::string header;
    std::string lines;
    if (options.lineNumbers)
    {
        lines = LineNumbered(options.script, quorrin::ScanScript(std::move(bytes), true));
    }
    else
    {
        const quorrin::ScriptScan scan = quorrin::ScanScript(std::move(bytes));
        header = quorrin::CommandListHeader(quorrin::BaseName(options.script));
        lines = quorrin::CommandLines(scan.text, scan.commands);
    }

    if (options.output)
    {
        const quorrin::SaveResult saved = quorrin::SaveFile(options.output, {header, lines});
        if (saved.status != quorrin::SaveStatus::Ok)
        {
            ReportFailure(options.output, std::strerror(saved.error));
            return 1;
        }
        return 0;
    }
    if (std::fwrite(header.data(), 1, header.size(), stdout) != header.size() ||
        std::fwrite(lines.data(), 1, lines.size(), stdout) != lines.size() ||
        std::fflush(stdout) != 0)
    {
        ReportFailure("standard output", std::strerror(errno));
        return 1;
    }
    return 0;
}
