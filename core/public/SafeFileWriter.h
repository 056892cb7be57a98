// Writes a file so that a failed save never costs the user the file that was
// there before; for the window's export and the command-line tool alike.
//
// Promises, for a target that is or will be a regular file:
//   - the text goes to a new file next to the target, every write is checked,
//     the data is synced and the close checked, and only then does it take
//     the target's place; on any failure the target is exactly as it was and
//     the new file is gone;
//   - a process that ends while it saves leaves no new file behind: the new
//     file has no name until it is complete where the system allows it, and
//     is otherwise removed on SIGINT, SIGTERM and SIGHUP;
//   - a new target gets the permissions of any newly created file (0666 less
//     the umask); a replaced one keeps its mode, owner and group;
//   - a target the process may not write is refused with the error opening it
//     would give; where a new file could not keep the target's owner or
//     group, would leave its other hard links with the old text, or cannot be
//     made in the target's folder, the target itself is rewritten, its
//     earlier bytes kept in memory and put back if any write fails;
//   - a symbolic link is followed: the file it points to is saved (or
//     created, for a dangling link) and the link stays;
//   - in a folder that every user may write to and whose sticky bit keeps
//     each name its owner's (/tmp), a link is followed, and an existing file
//     written to, only when it is the saver's own or the folder owner's;
//     else the save is refused (kForeignLinkInSharedFolder,
//     kForeignFileInSharedFolder) and nothing is written.
// On Windows a new file, replacing or not, gets what any new file in its
// folder gets (the folder's permissions), and a link at path is replaced
// like a file.
// A path naming one of the process's open descriptors (/dev/stdout,
// /dev/fd/N, /proc/self/fd/N) is written through that descriptor where it
// stands, appending where it was opened to append; a target that is neither
// a regular file nor a folder (a FIFO, a device) is written directly. Neither
// holds earlier content to lose. A FIFO that nobody reads from is an open
// failure, never a wait.
#ifndef QUORRIN_CORE_SAFEFILEWRITER_H
#define QUORRIN_CORE_SAFEFILEWRITER_H

#include <initializer_list>
#include <string_view>
#include <vector>

namespace quorrin
{

enum class SaveStatus
{
    Ok,
    OpenError,  // the file to write could not be made or opened
    WriteError, // the text did not all reach the target
};

struct SaveResult
{
    SaveStatus status;
    int error; // errno of the failure; 0 on success
};

// Writes the pieces, text whose lines end in LF, one after the other as the
// whole content of path (resolved against the current directory when
// relative). Each LF is written as the platform's line end: CR LF on
// Windows, where the program's text files have always had it. Throws
// nothing: memory running out on the way is a WriteError with ENOMEM.
SaveResult SaveFile(const char* path, std::initializer_list<std::string_view> pieces);
// The same for pieces whose number is known only at run time.
SaveResult SaveFile(const char* path, const std::vector<std::string_view>& pieces);

} // namespace quorrin

#endif
