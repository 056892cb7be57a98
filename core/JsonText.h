// Bytes as JSON text: the inside of a JSON string, where bytes that are no
// UTF-8 become U+FFFD (one for each maximal subpart of a sequence, as the
// Unicode standard advises and most decoders do), and base64 (RFC 4648) to
// carry such bytes whole beside it.
#ifndef QUORRIN_CORE_JSONTEXT_H
#define QUORRIN_CORE_JSONTEXT_H

#include <cstddef>
#include <string>
#include <string_view>

namespace quorrin
{

// The most bytes JsonStringText writes for one byte of its range.
inline constexpr std::size_t kJsonBytesPerByte = 6;

// Writes text[from, to) at out as the inside of a JSON string and returns
// the end; with spacedLineBreaks, each line break (CR LF, LF, CR) is one
// space. A sequence that starts in the range is written whole, read on past
// `to` within text; bytes at `from` that continue a sequence begun before it
// are left to that one. So consecutive ranges write what one range over
// them would, wherever they are cut (but between CR and LF). replaced, when
// given, tells whether a U+FFFD stands for bytes that are no UTF-8. Plain
// bytes are copied a word at a time: out has kJsonSlack bytes of room past
// the end it returns.
inline constexpr std::size_t kJsonSlack = 8;
char* JsonStringText(std::string_view text, std::size_t from, std::size_t to, bool spacedLineBreaks,
                     char* out, bool* replaced = nullptr);

// What JsonStringText writes, counted.
std::size_t JsonStringTextSize(std::string_view text, std::size_t from, std::size_t to,
                               bool spacedLineBreaks);

// The base64 of size bytes takes this many.
inline constexpr std::size_t Base64Size(std::size_t size)
{
    return (size + 2) / 3 * 4;
}

// Writes the base64 of bytes at out and returns the end; padded, so only
// the last of consecutive pieces may have a size that is no multiple of 3.
char* Base64(std::string_view bytes, char* out);

// A whole JSON string, quotes and all, for a short text such as a name, and
// when it is no UTF-8 the member that carries its bytes: `,"KEY_bytes":"…"`.
std::string JsonString(std::string_view text);
std::string JsonBytesMember(std::string_view key, std::string_view text);

} // namespace quorrin

#endif
