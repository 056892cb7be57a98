#include "ScriptWatcher.h"

#include "CommandEnumApp.h"
#include "CommandEnumFrame.h"
#include "DisplayText.h"
#include "LoadInProgress.h"

#include <wx/filename.h>
#include <wx/fswatcher.h>

namespace
{

// Reading the script (a load) is an access: it must not count as a change.
constexpr int kChanges = wxFSW_EVENT_CREATE | wxFSW_EVENT_DELETE | wxFSW_EVENT_RENAME |
                         wxFSW_EVENT_MODIFY | wxFSW_EVENT_WARNING | wxFSW_EVENT_ERROR;

} // namespace

ScriptWatcher::ScriptWatcher(CommandEnumFrame& frame) : m_frame(frame), m_quiet(this)
{
    Bind(wxEVT_FSWATCHER, &ScriptWatcher::OnChange, this);
    Bind(wxEVT_TIMER, &ScriptWatcher::OnQuiet, this);
}

ScriptWatcher::~ScriptWatcher()
{
    // The watcher tells of the watches it ends as it goes.
    Unbind(wxEVT_FSWATCHER, &ScriptWatcher::OnChange, this);
    m_watcher.reset();
}

void ScriptWatcher::Watch(const wxString& path)
{
    wxFileName script(path);
    script.MakeAbsolute();
    // A change seen during a load of this script still counts; one of the
    // script before does not.
    if (script.GetFullPath() != m_script)
        m_quiet.Stop();
    m_script = script.GetFullPath();
    m_goneTold = false;
    const wxString folder = script.GetPath(wxPATH_GET_VOLUME | wxPATH_GET_SEPARATOR);
    if (folder == m_folder && m_watcher)
        return;
    // The toolkit's watcher needs the event loop running: made at the first
    // load, which comes from it.
    if (!m_watcher)
    {
        m_watcher = std::make_unique<wxFileSystemWatcher>();
        m_watcher->SetOwner(this);
    }
    m_watcher->RemoveAll();
    m_folder = folder;
    m_watcher->Add(wxFileName::DirName(folder), kChanges);
}

void ScriptWatcher::OnChange(wxFileSystemWatcherEvent& event)
{
    const bool ours = event.GetChangeType() & (wxFSW_EVENT_WARNING | wxFSW_EVENT_ERROR) ||
                      event.GetPath().GetFullPath() == m_script ||
                      (event.GetChangeType() == wxFSW_EVENT_RENAME &&
                       event.GetNewPath().GetFullPath() == m_script);
    // Each change starts the wait again: an editor's save is a few of them.
    if (ours && !m_script.empty())
        m_quiet.StartOnce(kQuietMs);
}

void ScriptWatcher::OnQuiet(wxTimerEvent&)
{
    ListAgain();
}

void ScriptWatcher::ListAgain()
{
    if (m_script.empty())
        return;
    if (LoadInProgress::Running())
    {
        m_quiet.Stop();
        LoadInProgress::AfterIt([this] { ListAgain(); });
        return;
    }
    if (!wxFileName::FileExists(m_script))
    {
        if (!m_goneTold)
            *g_logWindow << ">> Quorrin gone from disk (" +
                                FileNameShown(wxFileName(m_script).GetFullName()) +
                                "); keeping its list;\n";
        m_goneTold = true;
        return;
    }
    m_frame.LoadScript(m_script);
}
