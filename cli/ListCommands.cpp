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
#include "Utf16Text.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>

namespace
{

enum class Outcome
{
    Listed,
    Unreadable,   // reported; the other scripts go on
    Skipped,      // the output file met below a folder: reported, passed over
    IsOutput,     // the output file named as a script: reported; nothing may be written
    OutputFailed, // reported; nothing more can be written
    NoMemory,     // reported; nothing more is done
};

// The one place where a script's list takes its form and goes to the sink;
// commands tells how many it holds. name is the script as shown: the path
// given or found, or the name of standard input. The script checks itself
// as its text is handed on (its Finish tells).
bool PutScriptList(const Options& options, const std::string& name, quorrin::ScriptLoader& script,
                   ListSink& sink, std::size_t& commands)
{
    const std::string_view bytes = script.Bytes();
    const quorrin::ScriptArrival* const arrival = script.Arrival();
    if (options.json && options.count)
        commands = quorrin::ScanScript(bytes, quorrin::CountPrinter::Json(name), sink, &script,
                                       arrival);
    else if (options.json)
        commands = quorrin::ScanScript(bytes, quorrin::JsonListPrinter(bytes, name), sink, &script,
                                       arrival);
    else if (options.count)
        commands = quorrin::ScanScript(bytes, quorrin::CountPrinter(name, options.withFileName),
                                       sink, &script, arrival);
    else if (options.lineNumbers)
        commands = quorrin::ScanScript(
            bytes, quorrin::NumberedListPrinter(name, {options.withFileName, options.column}), sink,
            &script, arrival);
    else if (sink.Text(quorrin::CommandListHeader(quorrin::BaseName(name))))
        commands = quorrin::ScanScript(bytes, quorrin::PlainListPrinter(), sink, &script, arrival);
    return !sink.Failed();
}

class ScriptRun : public ScriptVisitor
{
public:
    ScriptRun(const Options& options, ListSink& sink) : m_options(options), m_sink(sink) {}

    // Lists what one argument stands for; false once nothing more is to be
    // done.
    bool Argument(const char* argument)
    {
        quorrin::ScriptLoader loader;
        if (std::strcmp(argument, kStandardInputArgument) == 0)
            return Take(ListOpened(kStandardInputName, loader, loader.OpenStandardInput(), false));
        if (m_options.recursive)
        {
            const quorrin::WalkResult walked = WalkScripts(argument, m_options.followLinks, *this);
            if (walked != quorrin::WalkResult::NotAFolder)
                return walked == quorrin::WalkResult::Walked;
        }
        return Take(
            ListOpened(argument, loader, loader.Open(argument, quorrin::NamedPipes::Read), false));
    }

    bool Script(const quorrin::WalkedFolder& folder, const std::string& name,
                const std::string& path) override
    {
        quorrin::ScriptLoader loader;
        return Take(
            ListOpened(path, loader, loader.OpenIn(folder, name, m_options.followLinks), true));
    }

    void Problem(const std::string& path, const std::string& reason, bool warning) override
    {
        ReportFailure(path, reason);
        m_failed = m_failed || !warning;
    }

    // The exit status, once the output file is saved when there is one.
    int Finish()
    {
        if (m_stopped)
            return 2;
        // When nothing could be read there is no list to save: the earlier
        // output file stays.
        if ((m_listedScript || !m_failed) && !m_sink.Finish())
            return 2;
        return m_failed ? 2 : m_listedCommand ? 0 : 1;
    }

private:
    bool Take(Outcome outcome)
    {
        switch (outcome)
        {
        case Outcome::Listed:
            m_listedScript = true;
            return true;
        case Outcome::Unreadable:
        case Outcome::Skipped:
            m_failed = true;
            return true;
        case Outcome::IsOutput:
        case Outcome::OutputFailed:
        case Outcome::NoMemory:
            break;
        }
        m_stopped = true;
        return false;
    }

    Outcome ListOpened(const std::string& name, quorrin::ScriptLoader& loader,
                       quorrin::ReadResult result, bool found)
    {
        const bool opened = result.status == quorrin::ReadStatus::Ok;
        // Saving the list over its own script would lose the script. Met on
        // a walk, the earlier output is passed over as grep passes over its
        // own; named, it is taken for a mistake.
        if (opened && m_options.output && loader.IsFile(m_options.output))
        {
            if (!found)
            {
                ReportFailure(m_options.output, "is the input script");
                return Outcome::IsOutput;
            }
            ReportFailure("input file '" + name + "' is also the output");
            return Outcome::Skipped;
        }
        if (opened)
            result = loader.Load();
        if (result.status != quorrin::ReadStatus::Ok)
            return Unread(name, result);
        // Listed all the same: it may hold commands in another encoding.
        if (quorrin::LooksLikeUtf16(loader.Bytes()))
            ReportFailure(name, quorrin::kLooksLikeUtf16);

        m_sink.Begin();
        bool put = false;
        std::size_t commands = 0;
        try
        {
            put = PutScriptList(m_options, name, loader, m_sink, commands);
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
            m_sink.Drop();
            return Unread(name, result);
        }
        if (!put || !m_sink.End())
            return Outcome::OutputFailed;
        m_listedCommand = m_listedCommand || commands > 0;
        return Outcome::Listed;
    }

    static Outcome Unread(const std::string& name, const quorrin::ReadResult& result)
    {
        if (result.status == quorrin::ReadStatus::TooLarge)
        {
            ReportFailure(name, quorrin::FailureReason(ENOMEM));
            return Outcome::NoMemory;
        }
        ReportFailure(name, quorrin::FailureReason(result.error));
        return Outcome::Unreadable;
    }

    const Options& m_options;
    ListSink& m_sink;
    bool m_listedScript = false;  // some script's list is out
    bool m_listedCommand = false; // some command is in it (or counted)
    bool m_failed = false;
    bool m_stopped = false;
};

} // namespace

int ListCommands(const Options& options)
{
    const std::unique_ptr<ListSink> sink = MakeListSink(options.output);
    ScriptRun run(options, *sink);
    // With -r and no script, the current folder.
    const std::size_t arguments = options.scripts.empty() ? 1 : options.scripts.size();
    for (std::size_t i = 0; i < arguments; ++i)
    {
        const char* const argument = options.scripts.empty() ? "" : options.scripts[i];
        try
        {
            if (!run.Argument(argument))
                break;
        }
        catch (const std::bad_alloc&)
        {
            // Running out on the way (walking a folder, say): nothing more
            // can be done.
            ReportFailure(*argument ? argument : ".", quorrin::FailureReason(ENOMEM));
            return 2;
        }
    }
    return run.Finish();
}
