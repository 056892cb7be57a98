#include "ListCommands.h"

#include "ListSink.h"
#include "Report.h"
#include "ScriptFolders.h"

#include "CommandListText.h"
#include "FailureReason.h"
#include "ListPrinters.h"
#include "Paths.h"
#include "ScriptLoader.h"
#include "TriggerScanner.h"

#include <cerrno>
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

Outcome ListScript(const Options& options, const std::string& script, ListSink& sink)
{
    const bool standardInput = script == kStandardInputArgument;
    const std::string name = standardInput ? kStandardInputName : script;
    quorrin::ScriptLoader loader;
    quorrin::ReadResult result = standardInput ? loader.OpenStandardInput()
                                               : loader.Open(script.c_str());
    // Saving the list over its own script would lose the script.
    if (result.status == quorrin::ReadStatus::Ok && options.output && loader.IsFile(options.output))
    {
        ReportFailure(options.output, "is the input script");
        return Outcome::IsOutput;
    }
    if (result.status == quorrin::ReadStatus::Ok)
        result = loader.Load();
    if (result.status != quorrin::ReadStatus::Ok)
    {
        ReportFailure(name, quorrin::FailureReason(result.error));
        return Outcome::Unreadable;
    }

    sink.Begin();
    bool put = false;
    try
    {
        put = PutScriptList(options, name, loader.Bytes(), sink);
    }
    catch (const std::bad_alloc&)
    {
        result = {quorrin::ReadStatus::TooLarge, ENOMEM};
    }
    const quorrin::ReadResult finished = loader.Finish();
    if (result.status == quorrin::ReadStatus::Ok)
        result = finished;
    if (result.status != quorrin::ReadStatus::Ok)
    {
        sink.Drop();
        ReportFailure(name, quorrin::FailureReason(result.error));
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
