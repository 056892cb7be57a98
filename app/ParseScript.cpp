#include "CommandEnumApp.h"
#include "DisplayText.h"
#include "LoadInProgress.h"

#include "CommandLines.h"
#include "CommandListText.h"
#include "Paths.h"
#include "ScriptLoader.h"
#include "TriggerScanner.h"
#include "Utf16Text.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace
{

// Small enough to decode and append in a few milliseconds.
constexpr std::size_t kSliceBytes = std::size_t{1} << 20;
// Slices go in one after another for this long before the window answers
// input again: each answer costs a redraw of the log.
constexpr std::chrono::milliseconds kAnswerEvery{25};

constexpr char kFinished[] = ">> Finished parsing;\n";
constexpr char kNoCommands[] = ">> Finished parsing; No commands DIRECTLY using CHATSTR found;\n";

// What a load does with the whole script: read it, decide its encoding,
// list its commands. It runs on a thread of its own and touches no window.
struct ScriptWork
{
    quorrin::ScriptLoader script;
    quorrin::ReadResult loaded{};
    quorrin::ReadResult finished{};
    std::optional<ScriptDecoder> decode;
    quorrin::CommandList list;
    std::vector<std::size_t> lines;
    std::size_t shownLength = 0;
    bool utf16 = false;

    void Run()
    {
        loaded = script.Load();
        if (loaded.status != quorrin::ReadStatus::Ok)
            return;
        utf16 = quorrin::LooksLikeUtf16(script.Bytes());
        decode.emplace(script.Bytes());
        list = quorrin::CollectCommandList(script.Bytes(), &script);
        lines = quorrin::CollectCommandLines(script.Bytes(), &script);
        // What was decoded and listed must be what the file held, and the
        // file could be checked.
        finished = script.Finish();
        shownLength = decode->ShownLength(list.lines);
    }
};

// The lines go to the log a slice of whole lines at a time, the window
// answering input in between; false when the load is to stop.
bool ReportLines(const ScriptWork& work, LoadInProgress& loading)
{
    // Room for them and the closing line at once: the log's text never moves
    // as it grows.
    g_logWindow->Reserve(work.shownLength + sizeof kNoCommands);
    std::string_view lines = work.list.lines;
    std::string shown;
    auto answered = std::chrono::steady_clock::now();
    while (!lines.empty())
    {
        const std::size_t end = lines.find('\n', std::min(kSliceBytes, lines.size()) - 1);
        const std::size_t length = end == std::string_view::npos ? lines.size() : end + 1;
        shown.clear();
        work.decode->AppendShown(lines.substr(0, length), shown);
        g_logWindow->AppendUtf8(shown);
        lines.remove_prefix(length);
        if (std::chrono::steady_clock::now() - answered < kAnswerEvery)
            continue;
        if (!loading.AnswerInput())
            return false;
        answered = std::chrono::steady_clock::now();
    }
    return true;
}

int ReportTooLarge()
{
    *g_logWindow << "ERROR>> Script too large for memory;\n";
    return 0;
}

int ReportUnreadable()
{
    *g_logWindow << "ERROR>> Could not read file;\n";
    return 0;
}

} // namespace

// Any allocation of the load, the scan or the report may fail on a large
// script: that is reported, and the state changes only once nothing more can
// fail, after the log has taken the report.
int CommandEnumApp::ParseScript(wxString path)
try
{
    LoadInProgress loading(m_frame);
    const std::string pathBytes = FileNameBytes(path);
    auto work = std::make_shared<ScriptWork>();
    const quorrin::ReadStatus opened = work->script.Open(pathBytes.c_str()).status;
    if (opened == quorrin::ReadStatus::TooLarge)
        return ReportTooLarge();
    if (opened != quorrin::ReadStatus::Ok)
    {
        *g_logWindow << "ERROR>> Could not open file;\n";
        return 0;
    }
    *g_logWindow << ">> Quorrin opened successfully; Parsing file for script commands...\n";

    if (!loading.RunAside([work] { work->Run(); }))
        return 0;
    if (work->loaded.status == quorrin::ReadStatus::TooLarge)
        return ReportTooLarge();
    if (work->loaded.status != quorrin::ReadStatus::Ok ||
        work->finished.status != quorrin::ReadStatus::Ok)
        return ReportUnreadable();
    wxString fileName = FileNameText(quorrin::BaseName(pathBytes));
    if (work->utf16)
        *g_logWindow << ">> " + fileName + ' ' + quorrin::kLooksLikeUtf16 + ";\n";
    const int firstLine = g_logWindow->GetLineCount() - 1;
    if (!ReportLines(*work, loading))
        return 0;
    g_logWindow->GetCommandMargin().Add(firstLine, path, std::move(work->lines));
    *g_logWindow << (work->list.count == 0 ? kNoCommands : kFinished);

    m_state.Replace(fileName, std::move(work->list.lines), static_cast<int>(work->list.count));
    return 1;
}
catch (const std::bad_alloc&)
{
    return ReportTooLarge();
}
catch (const std::length_error&)
{
    return ReportTooLarge();
}
