#include "CommandEnumApp.h"
#include "DisplayText.h"
#include "LoadInProgress.h"

#include "CommandListText.h"
#include "Paths.h"
#include "ScriptLoader.h"
#include "TriggerScanner.h"

#include <algorithm>
#include <new>
#include <stdexcept>
#include <string_view>

namespace
{

// Small enough to decode and append in a few milliseconds.
constexpr std::size_t kSliceBytes = std::size_t{1} << 20;

// The lines go to the log a slice of whole lines at a time, the window
// answering input in between; false when the load is to stop.
bool ReportLines(std::string_view lines, const ScriptDecoder& decode, LoadInProgress& loading)
{
    g_logWindow->Reserve(lines.size());
    while (!lines.empty())
    {
        const std::size_t end = lines.find('\n', std::min(kSliceBytes, lines.size()) - 1);
        const std::size_t length = end == std::string_view::npos ? lines.size() : end + 1;
        *g_logWindow << decode(lines.substr(0, length));
        lines.remove_prefix(length);
        if (!loading.AnswerInput())
            return false;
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
    quorrin::ScriptLoader script;
    const quorrin::ReadStatus opened = script.Open(pathBytes.c_str()).status;
    if (opened == quorrin::ReadStatus::TooLarge)
        return ReportTooLarge();
    if (opened != quorrin::ReadStatus::Ok)
    {
        *g_logWindow << "ERROR>> Could not open file;\n";
        return 0;
    }
    *g_logWindow << ">> Quorrin opened successfully; Parsing file for script commands...\n";

    const quorrin::ReadResult read = script.Load();
    if (read.status == quorrin::ReadStatus::TooLarge)
        return ReportTooLarge();
    if (read.status != quorrin::ReadStatus::Ok)
        return ReportUnreadable();

    // Each step takes a few tens of milliseconds on the largest scripts.
    if (!loading.AnswerInput())
        return 0;
    const ScriptDecoder decode(script.Bytes());
    if (!loading.AnswerInput())
        return 0;
    quorrin::CommandList list = quorrin::CollectCommandList(script.Bytes());
    // What was decoded and listed must be what the file held.
    if (script.Finish().status != quorrin::ReadStatus::Ok)
        return ReportUnreadable();
    wxString fileName = FileNameText(quorrin::BaseName(pathBytes));
    if (!loading.AnswerInput() || !ReportLines(list.lines, decode, loading))
        return 0;
    *g_logWindow << (list.count == 0
                         ? ">> Finished parsing; No commands DIRECTLY using CHATSTR found;\n"
                         : ">> Finished parsing;\n");

    m_state.Replace(fileName, std::move(list.lines), static_cast<int>(list.count));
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
