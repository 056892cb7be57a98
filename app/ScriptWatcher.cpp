#include "ScriptWatcher.h"

#include "CommandEnumApp.h"
#include "CommandEnumFrame.h"
#include "DisplayText.h"
#include "LoadInProgress.h"

#include <wx/filename.h>

ScriptWatcher::ScriptWatcher(CommandEnumFrame& frame) : m_frame(frame), m_quiet(this)
{
    Bind(wxEVT_TIMER, &ScriptWatcher::OnQuiet, this);
}

ScriptWatcher::~ScriptWatcher() = default;

ScriptWatcher::Seen ScriptWatcher::Look() const
{
    Seen seen;
    const wxFileName script(m_script);
    seen.exists = script.FileExists();
    if (seen.exists)
    {
        seen.size = script.GetSize();
        seen.modified = script.GetModificationTime();
    }
    return seen;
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
    m_seen = Look();
    m_goneTold = false;
    const wxString folder = script.GetPath(wxPATH_GET_VOLUME | wxPATH_GET_SEPARATOR);
    if (folder == m_folder && m_watch)
        return;
    m_watch.reset();
    m_folder = folder;
    m_watch = FolderWatch::Start(folder, [this](const wxString& changed) { OnChange(changed); });
}

void ScriptWatcher::OnChange(const wxString& path)
{
    if (m_script.empty())
        return;
    if (path.empty())
    {
        // Which file changed is not known: the script's own look says.
        const Seen now = Look();
        if (now == m_seen)
            return;
        m_seen = now;
    }
    else if (path != m_script)
        return;
    // Each change starts the wait again: an editor's save is a few of them.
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
