#include "FolderWatch.h"

#include <wx/filename.h>
#include <wx/fswatcher.h>

namespace
{

// Reading a file (a load) is an access: it must not count as a change.
constexpr int kChanges = wxFSW_EVENT_CREATE | wxFSW_EVENT_DELETE | wxFSW_EVENT_RENAME |
                         wxFSW_EVENT_MODIFY | wxFSW_EVENT_WARNING | wxFSW_EVENT_ERROR;

class ToolkitFolderWatch final : public FolderWatch, public wxEvtHandler
{
public:
    ToolkitFolderWatch(const wxString& folder, std::function<void(const wxString&)> changed)
        : m_changed(std::move(changed))
    {
        m_watcher.SetOwner(this);
        Bind(wxEVT_FSWATCHER, &ToolkitFolderWatch::OnChange, this);
        m_ok = m_watcher.Add(wxFileName::DirName(folder), kChanges);
    }
    ~ToolkitFolderWatch() override
    {
        // The watcher tells of the watches it ends as it goes.
        Unbind(wxEVT_FSWATCHER, &ToolkitFolderWatch::OnChange, this);
        m_watcher.RemoveAll();
    }
    bool Ok() const { return m_ok; }

private:
    void OnChange(wxFileSystemWatcherEvent& event)
    {
        if (event.GetChangeType() & (wxFSW_EVENT_WARNING | wxFSW_EVENT_ERROR))
            m_changed({}); // some changes may have gone untold
        else
        {
            m_changed(event.GetPath().GetFullPath());
            if (event.GetChangeType() == wxFSW_EVENT_RENAME)
                m_changed(event.GetNewPath().GetFullPath());
        }
    }

    std::function<void(const wxString&)> m_changed;
    wxFileSystemWatcher m_watcher;
    bool m_ok = false;
};

} // namespace

std::unique_ptr<FolderWatch> FolderWatch::Start(const wxString& folder,
                                                std::function<void(const wxString& path)> changed)
{
    auto watch = std::make_unique<ToolkitFolderWatch>(folder, std::move(changed));
    if (!watch->Ok())
        return nullptr;
    return watch;
}
