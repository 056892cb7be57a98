#include "CommandEnumApp.h"
#include "DisplayText.h"
#include "LoadInProgress.h"

#include "CommandListText.h"
#include "Paths.h"
#include "ScriptReader.h"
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

} // namespace

// Any allocation of the load, the scan or the report may fail on a large
// script: that is reported, and the state changes only once nothing more can
// fail, after the log has taken the report.
int CommandEnumApp::ParseScript(wxString path)
try
{
    LoadInProgress loading(m_frame);
    const std::string pathBytes = FileNameBytes(path);
    quorrin::platform::File file;
    if (quorrin::OpenScript(pathBytes.c_str(), file).status != quorrin::ReadStatus::Ok)
    {
        *g_logWindow << "ERROR>> Could not open file;\n";
        return 0;
    }
    *g_logWindow << ">> Quorrin opened successfully; Parsing file for script commands...\n";

    std::string bytes;
    const quorrin::ReadResult read = quorrin::ReadWholeScript(file, bytes);
    file.Close();
    if (read.status == quorrin::ReadStatus::TooLarge)
        return ReportTooLarge();
    if (read.status != quorrin::ReadStatus::Ok)
    {
        *g_logWindow << "ERROR>> Could not read file;\n";
        return 0;
    }

    // Each step takes a few tens of milliseconds on the largest scripts.
    if (!loading.AnswerInput())
        return 0;
    const ScriptDecoder decode(bytes);
    if (!loading.AnswerInput())
        return 0;
    quorrin::CommandList list = quorrin::CollectCommandList(bytes);
    std::string().swap(bytes);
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
