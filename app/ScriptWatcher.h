// Lists the loaded script again when it changes on disk, written in place
// or replaced through a rename as editors save, once it has been quiet for
// a moment; F5 lists it again at once. It watches the script's folder
// (FolderWatch), so that a new file put in the script's place is seen too.
//
// Promises: a listing again is a load of the script as File > Load makes it
// (the frame's LoadScript); one that would start while a load runs waits
// for it; a script that is gone is not listed, its list is kept and the log
// says so once. Nothing is polled.
#ifndef QUORRIN_APP_SCRIPTWATCHER_H
#define QUORRIN_APP_SCRIPTWATCHER_H

#include "FolderWatch.h"

#include <wx/datetime.h>
#include <wx/event.h>
#include <wx/string.h>
#include <wx/timer.h>

#include <memory>

class CommandEnumFrame;

class ScriptWatcher : public wxEvtHandler
{
public:
    explicit ScriptWatcher(CommandEnumFrame& frame);
    ~ScriptWatcher() override;

    // After a load of path: the script to watch from now on.
    void Watch(const wxString& path);
    // Lists the watched script again now (F5); nothing when there is none.
    void ListAgain();

    // How long the script must have been quiet.
    static constexpr int kQuietMs = 400;

private:
    // What a change of the folder that names no file is compared by.
    struct Seen
    {
        bool exists = false;
        wxULongLong size;
        wxDateTime modified;
        bool operator==(const Seen& other) const
        {
            return exists == other.exists && size == other.size &&
                   (!exists || modified == other.modified);
        }
    };
    Seen Look() const;
    void OnChange(const wxString& path);
    void OnQuiet(wxTimerEvent& event);

    CommandEnumFrame& m_frame;
    std::unique_ptr<FolderWatch> m_watch;
    wxTimer m_quiet;
    wxString m_script; // its absolute path; empty before the first load
    wxString m_folder;
    Seen m_seen;
    bool m_goneTold = false;
};

#endif
