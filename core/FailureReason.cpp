/*
 * Turns an error number into words to show: the program's own codes and ENOMEM get fixed texts,
 * any other the system's.
 */
#include "FailureReason.h"

#include <cerrno>
#include <cstring>

namespace quorrin
{

std::string_view FailureReason(int error)
{
    switch (error)
    {
    case ENOMEM:
        return "script too large for memory";
    case kChangedWhileRead:
        return "changed while being read";
    case kNotRegularFile:
        return "not a regular file";
    case kStandardInputClosed:
        return "standard input is closed";
    case kStandardOutputClosed:
        return "standard output is closed";
    case kStandardErrorClosed:
        return "standard error is closed";
    case kForeignLinkInSharedFolder:
        return "not followed: a link of another user in a shared folder";
    case kForeignFileInSharedFolder:
        return "not written: a file of another user in a shared folder";
    default:
        // Unlike the literals above, this text may be overwritten by a later strerror call, so use
        // or copy the view before then.
        return std::strerror(error);
    }
}

} // namespace quorrin
