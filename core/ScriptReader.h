// Reads a script file whole, for the window and the command-line tool alike.
//
// Promises: only regular files are opened (a FIFO or a device would block or
// never end), without blocking on the way; a read that stops short of the end
// of the file is reported, never passed off as the whole script; a script too
// large for memory is reported, never a crash.
#ifndef QUORRIN_CORE_SCRIPTREADER_H
#define QUORRIN_CORE_SCRIPTREADER_H

#include "platform/Platform.h"

#include <string>

namespace quorrin
{

enum class ReadStatus
{
    Ok,
    OpenError, // the file could not be opened, or is no regular file
    ReadError, // the read failed before the end of the file
    TooLarge,  // the whole script does not fit in memory
};

struct ReadResult
{
    ReadStatus status;
    int error; // errno of an open or read failure; 0 otherwise
};

// Opens a regular file for reading. On failure the error is EISDIR for a
// folder and EINVAL for anything else that is not a regular file, or the
// system's reason (ENOENT, EACCES, ...).
ReadResult OpenScript(const char* path, platform::File& file);

// Reads the open file from its start to its end into bytes, which is left
// empty on failure.
ReadResult ReadWholeScript(platform::File& file, std::string& bytes);

// Reads an open stream that need not be a regular file (standard input: a
// pipe, a terminal, a redirected file) from where it stands to its end into
// bytes, which is left empty on failure. No size is expected: the script
// ends where the stream does.
ReadResult ReadWholeStream(platform::File& stream, std::string& bytes);

// The reason for a failure, in words for the user.
std::string ReadFailureReason(const ReadResult& result);

} // namespace quorrin

#endif
