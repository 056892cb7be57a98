// Tells of changes among the files of one folder, on the GUI thread, as
// they happen (nothing is polled): on Linux through the toolkit's file
// watcher (inotify), naming the file; on Windows through the system's change
// notification for the folder, which names none (the path is then empty).
// The toolkit's Windows watcher is not used: ending it frees the buffer of
// a read still pending, which the system then writes.
#ifndef QUORRIN_APP_FOLDERWATCH_H
#define QUORRIN_APP_FOLDERWATCH_H

#include <wx/string.h>

#include <functional>
#include <memory>

class FolderWatch
{
public:
    virtual ~FolderWatch() = default;

    // Null when the folder cannot be watched. Needs the event loop running.
    static std::unique_ptr<FolderWatch> Start(const wxString& folder,
                                              std::function<void(const wxString& path)> changed);
};

#endif
