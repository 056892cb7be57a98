// Reads a script file whole, for the window and the command-line tool alike.
//
// Promises: only regular files are opened (a FIFO or a device would block or
// never end), without blocking on the way; a read that stops short of the end
// of the file is reported, never passed off as the whole script; a script too
// large for memory is reported, never a crash.
#ifndef QUORRIN_SCAN_SCRIPTREADER_H
#define QUORRIN_SCAN_SCRIPTREADER_H

#include <cstdio>
#include <string>

namespace quorrin
{

enum class ReadStatus
{
    Ok,
    ReadError, // the stream failed before its end; errno tells why
    TooLarge,  // the whole script does not fit in memory
};

// Opens a regular file for reading in binary mode. On failure returns null
// with errno set (EINVAL for something that is not a regular file).
std::FILE* OpenScriptFile(const char* path);

// Reads the stream from where it stands to its end into bytes, which is left
// empty on failure.
ReadStatus ReadWholeStream(std::FILE* stream, std::string& bytes);

// The system's reason for a failure, for messages to the user.
std::string ReadFailureReason(ReadStatus status, int error);

} // namespace quorrin

#endif
