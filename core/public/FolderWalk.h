// Walks a tree of folders for the files a visitor wants, at any depth. Links
// met on the way are not followed (with followLinks they all are, a folder
// already being walked only once on one path: a link may lead back up the
// tree); FIFOs, sockets and devices are passed over, and so are links that
// lead nowhere. Which files are wanted, and in which order a folder's
// entries are walked, the visitor decides.
//
// Promises: folders are opened inside their parent's open folder, never by
// a path from the top, so trees deeper than the system's limit on paths are
// walked; memory holds the names of the wanted files and the folders in the
// folders on the way down, no more; a walk stopped by the visitor stops at
// once.
#ifndef QUORRIN_CORE_FOLDERWALK_H
#define QUORRIN_CORE_FOLDERWALK_H

#include <string>
#include <string_view>
#include <vector>

namespace quorrin
{

// A folder being walked, to open the files found in it by name
// (ScriptLoader::OpenIn); only the core looks inside.
class WalkedFolder;

// One entry of a folder being walked.
struct WalkEntry
{
    std::string name;
    bool folder = false;
    int error = 0; // what it is could not be told: reported in its place
};

enum class WalkProblem
{
    Unreadable, // a folder that cannot be opened or listed, or an entry below
    Loop,       // a folder met again below itself, passed over
    Moved,      // a folder moved while being listed: the rest of it is passed over
};

class FolderVisitor
{
public:
    virtual ~FolderVisitor() = default;
    // Whether the regular file name is one to visit.
    virtual bool Wanted(std::string_view name) = 0;
    // Puts a folder's entries in the order they are walked.
    virtual void Order(std::vector<WalkEntry>& entries) = 0;
    // A wanted file found: name inside the open folder, path as shown. False
    // stops the walk.
    virtual bool File(const WalkedFolder& folder, const std::string& name,
                      const std::string& path) = 0;
    // In its place in the order; error is the system's for Unreadable.
    virtual void Problem(const std::string& path, WalkProblem problem, int error) = 0;
};

enum class WalkResult
{
    Walked,
    Stopped,    // by the visitor
    NotAFolder, // the root is none, or cannot be opened as one
};

// Walks the folder root (followed when a link), shown as given with a run of
// separators at its end made one, and the names below it joined by the
// separator typed in it (SeparatorAfter); an empty root is the current
// folder, its entries shown by their names alone. Throws std::bad_alloc.
WalkResult WalkFolders(const std::string& root, bool followLinks, FolderVisitor& visitor);

} // namespace quorrin

#endif
