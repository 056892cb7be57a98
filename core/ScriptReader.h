// Reads a script file whole, for the window and the command-line tool alike.
//
// Promises: only regular files are opened (a FIFO or a device would block or
// never end), without blocking on the way; a read that stops short of the end
// of the file, or a file that shrinks while it is read, is reported, never
// passed off as the whole script (a file that grows is read to the end it
// has); a script too large for memory is reported, never a crash.
#ifndef QUORRIN_CORE_SCRIPTREADER_H
#define QUORRIN_CORE_SCRIPTREADER_H

#include "platform/Platform.h"

#include <functional>
#include <string>
#include <string_view>

namespace quorrin
{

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
    int error; // errno of an open or read failure, EIO when changed; 0 otherwise
};

// Opens a regular file for reading. On failure the error is EISDIR for a
// folder and EINVAL for anything else that is not a regular file, or the
// system's reason (ENOENT, EACCES, ...).
ReadResult OpenScript(const char* path, platform::File& file);

// Reads the open file from its start to its end into bytes, which is left
// empty on failure.
ReadResult ReadWholeScript(platform::File& file, std::string& bytes);

// A script's bytes: the file mapped into memory where the platform allows,
// which copies nothing, or else read into memory.
class ScriptBytes
{
public:
    std::string_view View() const
    {
        return m_mapped.Data() ? std::string_view(m_mapped.Data(), m_mapped.Size())
                               : std::string_view(m_read);
    }

private:
    friend ReadResult LoadScript(platform::File& file, ScriptBytes& bytes);
    friend ReadResult CheckUnchanged(const platform::File& file, const ScriptBytes& bytes);
    platform::MappedFile m_mapped;
    std::string m_read;
};

// Loads the open file whole, from its start to its end; bytes is left empty
// on failure.
ReadResult LoadScript(platform::File& file, ScriptBytes& bytes);

// Once the loaded bytes have been used: Changed when the file has shrunk
// since it was loaded, so that what was used is not what the file held
// (mapped bytes past its new end read as zeros); Ok otherwise.
ReadResult CheckUnchanged(const platform::File& file, const ScriptBytes& bytes);

// For tests only: called with "sized" once a read has taken the file's size
// and before it reads or maps anything, and with "loaded" once the bytes are
// read or mapped and before they are used. Without a hook, the process
// stops there when the environment asks (platform::ReadPausePointForTests).
void SetReadHookForTests(std::function<void(const char* stage)> hook);

// Reads an open stream that need not be a regular file (standard input: a
// pipe, a terminal, a redirected file) from where it stands to its end into
// bytes, which is left empty on failure. No size is expected: the script
// ends where the stream does.
ReadResult ReadWholeStream(platform::File& stream, std::string& bytes);

// The reason for a failure, in words for the user.
std::string ReadFailureReason(const ReadResult& result);

} // namespace quorrin

#endif
