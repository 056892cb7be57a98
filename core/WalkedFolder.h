// How a folder being walked is held: for the core's own files only
// (FolderWalk, ScriptLoader); everyone else knows it by name alone.
#ifndef QUORRIN_CORE_WALKEDFOLDER_H
#define QUORRIN_CORE_WALKEDFOLDER_H

#include "FolderWalk.h"
#include "platform/Platform.h"

namespace quorrin
{

class WalkedFolder
{
public:
    platform::Folder folder; // its handle closed while far above
};

} // namespace quorrin

#endif
