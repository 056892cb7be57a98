#include "ListCommands.h"

#include "ListSink.h"
#include "Report.h"
#include "ScriptFolders.h"

#include "CommandListText.h"
#include "ListPrinters.h"
#include "Paths.h"
#include "ScriptReader.h"
#include "TriggerScanner.h"

#include <memory>
#include <new>
#include <string>
#include <string_view>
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
bool PutScriptList(const Options& options, const std::string& name, std::string_view bytes,
                   ListSink& sink)
{
    if (options.count)
        quorrin::ScanScript(bytes, quorrin::CountPrinter(name), sink);
    else if (options.lineNumbers)
        quorrin::ScanScript(bytes, quorrin::NumberedListPrinter(name), sink);
    else if (sink.Text(quorrin::CommandListHeader(quorrin::BaseName(name))))
        quorrin::ScanScript(bytes, quorrin::PlainListPrinter(), sink);
    return !sink.Failed();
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
    // A file is mapped where the system allows; standard input is read.
    quorrin::ScriptBytes fileBytes;
    std::string streamBytes;
    if (opened)
        result = standardInput ? quorrin::ReadWholeStream(file, streamBytes)
                               : quorrin::LoadScript(file, fileBytes);
    if (result.status != quorrin::ReadStatus::Ok)
    {
        ReportFailure(name, quorrin::ReadFailureReason(result));
        return Outcome::Unreadable;
    }

    sink.Begin();
    bool put = false;
    try
    {
        put = PutScriptList(options, name, standardInput ? streamBytes : fileBytes.View(), sink);
    }
    catch (const std::bad_alloc&)
    {
        result = {quorrin::ReadStatus::TooLarge, 0};
    }
    if (result.status == quorrin::ReadStatus::Ok && !standardInput)
        result = quorrin::CheckUnchanged(file, fileBytes);
    // Only read: a failed close loses nothing.
    static_cast<void>(file.Close());
    if (result.status != quorrin::ReadStatus::Ok)
    {
        sink.Drop();
        ReportFailure(name, quorrin::ReadFailureReason(result));
        return Outcome::Unreadable;
    }
    return put && sink.End() ? Outcome::Listed : Outcome::OutputFailed;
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
    const std::unique_ptr<ListSink> sink = MakeListSink(options.output);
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
            switch (ListScript(options, found.path, *sink))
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
    if ((listed || !failed) && !sink->Finish())
        return 1;
    return failed ? 1 : 0;
}
