// Telling a script saved as UTF-16 text: its commands' letters come with a
// NUL byte each, so the scanner, which reads the bytes of ASCII's letters,
// finds none of them, and the user is to be told why and what to do. Both
// programs use the one test and the one sentence.
#ifndef QUORRIN_CORE_UTF16TEXT_H
#define QUORRIN_CORE_UTF16TEXT_H

#include <string_view>

namespace quorrin
{

// Whether bytes start with a UTF-16 byte-order mark, or are plainly UTF-16:
// in their first kilobyte every second byte is NUL (and the others are not
// all NUL).
bool LooksLikeUtf16(std::string_view bytes);

// What is said of such a script, after its name: that it looks like UTF-16
// and how to save it so that its commands are found (in an encoding of the
// platform's editors).
extern const char kLooksLikeUtf16[];

} // namespace quorrin

#endif
