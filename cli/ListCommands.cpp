#include "ListCommands.h"

#include "ListSink.h"
#include "Report.h"
#include "ScriptFolders.h"

#include "CommandListText.h"
#include "Paths.h"
#include "ScriptReader.h"
#include "TriggerScanner.h"

#include <string>
#include <utility>
#include <vector>

namespace
{

enum class Outcome
{
    Listed,
    Unreadable,   // reported; the other scripts go on
    IsOutput,     // reported; nothing may be written
    OutputFailed, // reported; nothing more can be written
};

// The one place where a script's list takes its form and goes to the sink.
// name is the script as shown: the path given, or the name of standard input.
bool PutScriptList(const Options& options, const std::string& name, const std::string& bytes,
                   ListSink& sink)
{
    std::vector<std::string> pieces;
    if (options.count)
    {
        quorrin::CommandSink counter;
        pieces.push_back(name + ':' + std::to_string(quorrin::ScanScript(bytes, counter)) + '\n');
    }
    else if (options.lineNumbers)
    {
        const std::string prefix = name + ':';
        pieces.push_back(quorrin::CollectCommandList(bytes, {prefix, true, ": "}).lines);
    }
    else
    {
        pieces.push_back(quorrin::CommandListHeader(quorrin::BaseName(name)));
        pieces.push_back(quorrin::CollectCommandList(bytes).lines);
    }
    return sink.Put(std::move(pieces));
}

quorrin::ReadResult Open(const std::string& script, bool standardInput,
                         quorrin::platform::File& file)
{
    if (!standardInput)
        return quorrin::OpenScript(script.c_str(), file);
    const int error = quorrin::platform::OpenStandardInput(file);
    return {error ? quorrin::ReadStatus::OpenError : quorrin::ReadStatus::Ok, error};
}

Outcome ListScript(const Options& options, const std::string& script, ListSink& sink)
{
    const bool standardInput = script == kStandardInputArgument;
    const std::string name = standardInput ? kStandardInputName : script;
    quorrin::platform::File file;
    quorrin::ReadResult result = Open(script, standardInput, file);
    const bool opened = result.status == quorrin::ReadStatus::Ok;
    // Saving the list over its own script would lose the script.
    if (opened && options.output && quorrin::platform::SameFile(file, options.output))
    {
        ReportFailure(options.output, "is the input script");
        return Outcome::IsOutput;
    }
    std::string bytes;
    if (opened)
        result = standardInput ? quorrin::ReadWholeStream(file, bytes)
                               : quorrin::ReadWholeScript(file, bytes);
    // Only read: a failed close loses nothing.
    static_cast<void>(file.Close());
    if (result.status != quorrin::ReadStatus::Ok)
    {
        ReportFailure(name, quorrin::ReadFailureReason(result));
        return Outcome::Unreadable;
    }
    return PutScriptList(options, name, bytes, sink) ? Outcome::Listed : Outcome::OutputFailed;
}

// What one script argument stands for: itself, or with -r the scripts
// below the folder it names.
std::vector<FoundScript> ScriptsOf(const Options& options, const std::string& argument)
{
    if (options.recursive && argument != kStandardInputArgument && IsFolder(argument))
        return ScriptsBelow(argument);
    return {{argument, {}}};
}

} // namespace

int ListCommands(const Options& options)
{
    ListSink sink(options.output);
    bool listed = false;
    bool failed = false;
    for (const std::string& argument : options.scripts)
        for (const FoundScript& found : ScriptsOf(options, argument))
        {
            if (!found.error.empty())
            {
                ReportFailure(found.path, found.error);
                failed = true;
                continue;
            }
            switch (ListScript(options, found.path, sink))
            {
            case Outcome::Listed:
                listed = true;
                break;
            case Outcome::Unreadable:
                failed = true;
                break;
            case Outcome::IsOutput:
            case Outcome::OutputFailed:
                return 1;
            }
        }
    // When nothing could be read there is no list to save: the earlier
    // output file stays.
    if (options.output && (listed || !failed) && !sink.Save())
        return 1;
    return failed ? 1 : 0;
}
