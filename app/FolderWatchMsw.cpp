/*
 * Turns a Windows change notification into calls of a callback on the GUI thread. Start opens the
 * notification handle and hands it to a watch, whose thread sleeps until the folder changes or the
 * watch ends. The thread never runs the callback itself: it queues an event, and the event loop
 * does the rest.
 */
#include "FolderWatch.h"

#include <wx/event.h>

#include <windows.h>

#include <system_error>
#include <thread>

namespace
{

// Last access is left out, so that reading a file does not count as a change.
constexpr DWORD kChanges = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_SIZE |
                           FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_CREATION;

// A thread waits on the folder's change notification and on its end; each
// change reaches the GUI thread as an event of this handler, whose pending
// events go with it.
class NotifiedFolderWatch final : public FolderWatch, public wxEvtHandler
{
public:
    NotifiedFolderWatch(HANDLE change, std::function<void(const wxString&)> changed)
        : m_change(change),
          m_stop(::CreateEventW(nullptr, TRUE, FALSE, nullptr)),
          m_changed(std::move(changed))
    {
        Bind(wxEVT_THREAD, [this](wxThreadEvent&) { m_changed({}); });
        if (m_stop)
            m_thread = std::thread([this] { Wait(); });
    }
    // The thread must have ended before the handles it waits on are closed and before the handler
    // it queues events to is gone.
    ~NotifiedFolderWatch() override
    {
        if (m_thread.joinable())
        {
            ::SetEvent(m_stop);
            m_thread.join();
        }
        if (m_stop)
            ::CloseHandle(m_stop);
        ::FindCloseChangeNotification(m_change);
    }
    bool Ok() const { return m_thread.joinable(); }

private:
    void Wait()
    {
        // The stop event comes first because the wait reports the lowest signalled index: with
        // both signalled, the end wins over a change.
        const HANDLE handles[] = {m_stop, m_change};
        while (::WaitForMultipleObjects(2, handles, FALSE, INFINITE) == WAIT_OBJECT_0 + 1)
        {
            wxQueueEvent(this, new wxThreadEvent());
            if (!::FindNextChangeNotification(m_change))
                return;
        }
    }

    const HANDLE m_change;
    const HANDLE m_stop;
    std::function<void(const wxString&)> m_changed;
    std::thread m_thread;
};

} // namespace

std::unique_ptr<FolderWatch> FolderWatch::Start(const wxString& folder,
                                                std::function<void(const wxString& path)> changed)
{
    const HANDLE change = ::FindFirstChangeNotificationW(folder.wc_str(), FALSE, kChanges);
    if (change == INVALID_HANDLE_VALUE)
        return nullptr;
    // If no thread can be started, the constructor throws and the destructor never runs, so the
    // catch closes the notification handle. If only the stop event is missing, the watch exists
    // but is not Ok, and its destructor closes the handle.
    try
    {
        auto watch = std::make_unique<NotifiedFolderWatch>(change, std::move(changed));
        if (watch->Ok())
            return watch;
    }
    catch (const std::system_error&)
    {
        ::FindCloseChangeNotification(change);
    }
    return nullptr;
}
