// The words for a failure to read or to save, the same wherever it is
// reported.
#ifndef QUORRIN_CORE_FAILUREREASON_H
#define QUORRIN_CORE_FAILUREREASON_H

#include <string_view>

namespace quorrin
{

// Failures of the core's own, beside the errno values.
inline constexpr int kNotRegularFile = -1;   // a FIFO, a device, a terminal
inline constexpr int kChangedWhileRead = -2; // fewer bytes than the file held
// A path names standard input, output or error, and the process was
// started without it.
inline constexpr int kStandardInputClosed = -3;
inline constexpr int kStandardOutputClosed = -4;
inline constexpr int kStandardErrorClosed = -5;
// In a folder that every user may write to and whose sticky bit keeps each
// name its owner's (/tmp): a link or a file there of neither the saver nor
// the folder's owner, which a save does not use.
inline constexpr int kForeignLinkInSharedFolder = -6;
inline constexpr int kForeignFileInSharedFolder = -7;

// The reason for a failure with error, in words for the user: ENOMEM is the
// script being too large for memory, whether it was loading, scanning or
// saving. Allocates nothing, so that it serves when memory has run out; the
// words stay valid until the next call.
std::string_view FailureReason(int error);

} // namespace quorrin

#endif
