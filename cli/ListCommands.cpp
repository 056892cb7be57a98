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
        const std::string prefix = options.script + ':';
        lines = quorrin::CollectCommandList(bytes, {prefix, true, ": "}).lines;
    }
    else
    {
        header = quorrin::CommandListHeader(quorrin::BaseName(options.script));
        lines = quorrin::CollectCommandList(bytes).lines;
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
