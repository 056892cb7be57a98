// Loads a script whole, from a file or from standard input, for the window
// and the command-line tool alike.
//
// Promises: a named file is loaded only when it is a regular file (a device
// would block or never end), or, when asked for, a FIFO or pipe, read to its
// end as standard input is; it is opened without blocking, so that a FIFO
// with no writer is an empty script at once. Standard input is read to its
// end, whatever it is. A file whose size is known is
// mapped into memory where the platform allows, which copies nothing, and is
// read otherwise. A read that stops short of the end of the file, or a file
// that shrinks while it is loaded or while its bytes are used, is reported
// (by Load or by Finish), never passed off as the whole script; a file that
// grows is read to the end it has. A check of the file that cannot be made
// (its facts not to be had: EIO, ESTALE) is a failure with that reason,
// never taken for a whole script. A large mapped file that is not in memory
// is fetched in order while its bytes are used (Arrival). A script too
// large for memory is
// reported, never a crash: nothing here throws.
#ifndef QUORRIN_CORE_SCRIPTLOADER_H
#define QUORRIN_CORE_SCRIPTLOADER_H

#include "WholeScriptCheck.h"

#include <memory>
#include <string>
#include <string_view>

namespace quorrin
{

namespace platform
{
class File;
} // namespace platform

class ScriptArrival;
class WalkedFolder;

enum class ReadStatus
{
    Ok,
    OpenError, // the file could not be opened, or is no regular file
    ReadError, // the read failed before the end of the file
    Changed,   // fewer bytes came than the file held when the read began
    TooLarge,  // the whole script does not fit in memory
};

struct ReadResult
{
    ReadStatus status;
    // 0 on success, else the error for FailureReason (FailureReason.h): an
    // errno value, ENOMEM when too large, or one of the loader's own.
    int error;
};

// What a named file may be besides a regular file.
enum class NamedPipes
{
    Refused, // kNotRegularFile
    Read,    // as standard input
};

// One script, from its opening to the end of the use of its bytes; given
// to ScanScript as its check, so that no text of a script cut meanwhile is
// handed on.
class ScriptLoader final : public WholeScriptCheck
{
public:
    ScriptLoader();
    ~ScriptLoader() override;
    ScriptLoader(const ScriptLoader&) = delete;
    ScriptLoader& operator=(const ScriptLoader&) = delete;

    // Opens the regular file at path (resolved against the current folder
    // when relative), or the FIFO or pipe as pipes says. On failure the error
    // is EISDIR for a folder, kNotRegularFile for anything else not taken, or
    // the system's reason (ENOENT, EACCES, ...).
    ReadResult Open(const char* path, NamedPipes pipes = NamedPipes::Refused);
    // The same for the file name in a folder being walked (FolderWalk); a
    // link at name is followed only when followLinks.
    ReadResult OpenIn(const WalkedFolder& folder, const std::string& name, bool followLinks);
    // Takes standard input as the script.
    ReadResult OpenStandardInput();

    // Whether standard input is a terminal (on Windows a console) that a
    // person would have to type a script into.
    static bool StandardInputIsTerminal();

    // Whether path, following links, names the very regular file that is
    // open (a hard link or a symbolic link to it too); never so for a
    // terminal or a pipe, or when path names nothing.
    bool IsFile(const char* path) const;

    // Loads the open script whole, from its start (standard input: from
    // where it stands) to its end.
    ReadResult Load();

    // The loaded bytes; empty before Load, after a failure and after Finish.
    std::string_view Bytes() const;

    // While the loaded bytes are still being fetched from the disk: what a
    // scan waits on before it reads each stretch of them (ScanScript);
    // nullptr when they are all in memory, or come in as they are read.
    const ScriptArrival* Arrival() const;

    // While the bytes are used: false once the file is known to have lost
    // bytes since it was loaded, or could not be checked, so that text made
    // of them is not handed on; Finish then reports that. Cheap enough to
    // ask per chunk (one look at the open file's size).
    bool StillWhole() override;

    // Once the bytes have been used: the first failed check (Changed when
    // the file has lost bytes since it was loaded, so that what was used is
    // not what it held, as mapped bytes past its new end read as zeros;
    // ReadError with the system's reason when it could not be checked), or
    // Ok. Lets go of the bytes and closes the file.
    ReadResult Finish();

private:
    ReadResult Take(int openError, platform::File& file, NamedPipes pipes);

    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace quorrin

#endif
