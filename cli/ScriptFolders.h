// What -r makes of a folder: every *.ipt file (.ipt in any case) below it,
// at any depth, in byte order of their paths written with '/', so that the
// same tree is always listed the same way, on every system; folders that
// cannot be read are reported as grep reports them.
// The walk itself, links, loops and deep trees, is the core's (FolderWalk).
#ifndef QUORRIN_CLI_SCRIPTFOLDERS_H
#define QUORRIN_CLI_SCRIPTFOLDERS_H

#include "FolderWalk.h"

#include <string>

class ScriptVisitor
{
public:
    virtual ~ScriptVisitor() = default;
    // A script found: name inside the folder being walked, path as shown.
    // False stops the walk.
    virtual bool Script(const quorrin::WalkedFolder& folder, const std::string& name,
                        const std::string& path) = 0;
    // A folder or an entry below that cannot be read, in its place in the
    // order; a warning (a loop of links) is no failure.
    virtual void Problem(const std::string& path, const std::string& reason, bool warning) = 0;
};

// Walks the folder root as WalkFolders does; NotAFolder: take it as a
// script. Throws std::bad_alloc.
quorrin::WalkResult WalkScripts(const std::string& root, bool followLinks, ScriptVisitor& visitor);

#endif
