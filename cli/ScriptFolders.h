// What -r makes of a folder: every *.ipt file below it, at any depth, in
// byte order of their paths, so that the same tree is always listed the
// same way. Links met on the way are not followed (with followLinks they
// all are, a folder already being walked only once on one path: a link may
// lead back up the tree); FIFOs, sockets and devices are passed over, and so
// are links that lead nowhere.
//
// Promises: folders are opened inside their parent's open folder, never by
// a path from the top, so trees deeper than the system's limit on paths are
// walked; memory holds the names of the scripts and folders in the folders
// on the way down, no more; a walk stopped by the visitor stops at once.
#ifndef QUORRIN_CLI_SCRIPTFOLDERS_H
#define QUORRIN_CLI_SCRIPTFOLDERS_H

#include "platform/Platform.h"

#include <string>

class ScriptVisitor
{
public:
    virtual ~ScriptVisitor() = default;
    // A script found: name inside the open folder, path as shown. False
    // stops the walk.
    virtual bool Script(const quorrin::platform::Folder& folder, const std::string& name,
                        const std::string& path) = 0;
    // A folder or an entry below that cannot be read, in its place in the
    // order; a warning (a loop of links) is no failure.
    virtual void Problem(const std::string& path, const std::string& reason, bool warning) = 0;
};

enum class WalkResult
{
    Walked,
    Stopped,    // by the visitor
    NotAFolder, // the root is none, or cannot be opened as one: take it as a script
};

// Walks the folder root (followed when a link), shown as given with a run of
// separators at its end made one; an empty root is the current folder, its
// scripts shown by their names alone. Throws std::bad_alloc.
WalkResult WalkScripts(const std::string& root, bool followLinks, ScriptVisitor& visitor);

#endif
