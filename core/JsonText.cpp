#include "JsonText.h"

#include <cstdint>
#include <cstring>

namespace quorrin
{

namespace
{

// U+FFFD REPLACEMENT CHARACTER in UTF-8.
constexpr char kReplacement[] = "\xEF\xBF\xBD";

bool IsContinuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

// What starts at p (before end): a whole UTF-8 sequence, or the maximal
// subpart of one that is cut or wrong (at least one byte).
struct Unit
{
    std::size_t length;
    bool valid;
};

Unit UnitAt(const unsigned char* p, const unsigned char* end)
{
    const unsigned c = p[0];
    if (c < 0x80)
        return {1, true};
    std::size_t need = 0;
    unsigned low = 0x80;
    unsigned high = 0xBF;
    if (c >= 0xC2 && c <= 0xDF)
        need = 1;
    else if (c >= 0xE0 && c <= 0xEF)
    {
        need = 2;
        low = c == 0xE0 ? 0xA0 : 0x80;  // no overlong forms
        high = c == 0xED ? 0x9F : 0xBF; // no surrogates
    }
    else if (c >= 0xF0 && c <= 0xF4)
    {
        need = 3;
        low = c == 0xF0 ? 0x90 : 0x80;
        high = c == 0xF4 ? 0x8F : 0xBF; // nothing past U+10FFFF
    }
    else
        return {1, false};
    for (std::size_t i = 1; i <= need; ++i)
    {
        if (p + i >= end || p[i] < low || p[i] > high)
            return {i, false};
        low = 0x80;
        high = 0xBF;
    }
    return {need + 1, true};
}

// How each ASCII byte goes into a JSON string: 0 as it is, 1 as a two-byte
// escape, 2 as \u00XX.
struct EscapeTable
{
    unsigned char kind[128] = {};
    char letter[128] = {};
    constexpr EscapeTable()
    {
        for (int c = 0; c < 0x20; ++c)
            kind[c] = 2;
        const char pairs[][2] = {{'"', '"'},  {'\\', '\\'}, {'\b', 'b'}, {'\f', 'f'},
                                 {'\n', 'n'}, {'\r', 'r'},  {'\t', 't'}};
        for (const auto& pair : pairs)
        {
            kind[static_cast<unsigned char>(pair[0])] = 1;
            letter[static_cast<unsigned char>(pair[0])] = pair[1];
        }
    }
};

constexpr EscapeTable kEscapes;

constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kHighBits = kOnes * 0x80;

std::uint64_t HasZeroByte(std::uint64_t word)
{
    return (word - kOnes) & ~word & kHighBits;
}

// The bytes of the eight at p that do not go into a JSON string as they
// are: not ASCII, a control character, a quote or a backslash; each one's
// high bit set. A borrow only runs towards the more significant bytes, so
// the least significant bit set is a true one.
std::uint64_t SpecialBytes(const unsigned char* p)
{
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    return (word & kHighBits) | ((word - kOnes * 0x20) & ~word & kHighBits) |
           HasZeroByte(word ^ (kOnes * '"')) | HasZeroByte(word ^ (kOnes * '\\'));
}

// How many of the eight bytes come before the first special one (special
// nonzero).
std::size_t PlainBytes(std::uint64_t special)
{
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    return static_cast<std::size_t>(__builtin_ctzll(special)) / 8;
#else
    // Memory order runs from the most significant byte, where borrows land:
    // only a clean word is taken whole.
    static_cast<void>(special);
    return 0;
#endif
}

// Where WalkJsonText's text goes: written at out, or only counted; and
// whether it replaced anything.
struct Writer
{
    char* out;
    bool replaced = false;
    // The first `size` of the eight bytes at p; all eight are written.
    void Word(const unsigned char* p, std::size_t size = 8)
    {
        std::memcpy(out, p, 8);
        out += size;
    }
    void Byte(unsigned char c) { *out++ = static_cast<char>(c); }
    void Bytes(const void* p, std::size_t size)
    {
        std::memcpy(out, p, size);
        out += size;
    }
};

struct Counter
{
    std::size_t size = 0;
    bool replaced = false;
    void Word(const unsigned char*, std::size_t bytes = 8) { size += bytes; }
    void Byte(unsigned char) { ++size; }
    void Bytes(const void*, std::size_t bytes) { size += bytes; }
};

// Walks text[from, to) as JsonStringText writes it, into out.
template <typename Out>
void WalkJsonText(std::string_view text, std::size_t from, std::size_t to, bool spacedLineBreaks,
                  Out& out)
{
    const auto* const base = reinterpret_cast<const unsigned char*>(text.data());
    const unsigned char* const end = base + text.size();
    const unsigned char* p = base + from;
    const unsigned char* const stop = base + to;
    // Bytes that finish a sequence begun before the range are that one's.
    if (p < stop && IsContinuation(*p))
        for (std::size_t back = 1; back <= 3 && back <= from; ++back)
            if (!IsContinuation(p[-static_cast<std::ptrdiff_t>(back)]))
            {
                const Unit unit = UnitAt(p - back, end);
                if (unit.length > back)
                    p += unit.length - back;
                break;
            }
    while (p < stop)
    {
        if (stop - p >= 8)
        {
            const std::uint64_t special = SpecialBytes(p);
            const std::size_t plain = special == 0 ? 8 : PlainBytes(special);
            out.Word(p, plain);
            p += plain;
            if (plain == 8)
                continue;
        }
        const unsigned c = *p;
        if (c < 0x80 && kEscapes.kind[c] == 0)
        {
            out.Byte(static_cast<unsigned char>(c));
            ++p;
        }
        else if (spacedLineBreaks && (c == '\r' || c == '\n'))
        {
            out.Byte(' ');
            p += c == '\r' && p + 1 < end && p[1] == '\n' ? 2 : 1;
        }
        else if (c < 0x80 && kEscapes.kind[c] == 1)
        {
            const char escape[2] = {'\\', kEscapes.letter[c]};
            out.Bytes(escape, 2);
            ++p;
        }
        else if (c < 0x80)
        {
            constexpr char kHex[] = "0123456789abcdef";
            const char escape[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 15]};
            out.Bytes(escape, 6);
            ++p;
        }
        else
        {
            const Unit unit = UnitAt(p, end);
            if (unit.valid)
                out.Bytes(p, unit.length);
            else
            {
                out.Bytes(kReplacement, 3);
                out.replaced = true;
            }
            p += unit.length;
        }
    }
}

} // namespace

char* JsonStringText(std::string_view text, std::size_t from, std::size_t to, bool spacedLineBreaks,
                     char* out, bool* replaced)
{
    Writer writer{out};
    WalkJsonText(text, from, to, spacedLineBreaks, writer);
    if (replaced)
        *replaced = writer.replaced;
    return writer.out;
}

std::size_t JsonStringTextSize(std::string_view text, std::size_t from, std::size_t to,
                               bool spacedLineBreaks)
{
    Counter counter;
    WalkJsonText(text, from, to, spacedLineBreaks, counter);
    return counter.size;
}

bool IsUtf8(std::string_view bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const unsigned char* const end = p + bytes.size();
    while (p < end)
    {
        std::uint64_t word;
        if (end - p >= 8 && (std::memcpy(&word, p, 8), (word & kHighBits) == 0))
        {
            p += 8;
            continue;
        }
        if (*p < 0x80)
        {
            ++p;
            continue;
        }
        const Unit unit = UnitAt(p, end);
        if (!unit.valid)
            return false;
        p += unit.length;
    }
    return true;
}

char* Base64(std::string_view bytes, char* out)
{
    constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t left = bytes.size();
    for (; left >= 3; left -= 3, p += 3)
    {
        const std::uint32_t group = (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
        *out++ = kDigits[group >> 18];
        *out++ = kDigits[(group >> 12) & 63];
        *out++ = kDigits[(group >> 6) & 63];
        *out++ = kDigits[group & 63];
    }
    if (left > 0)
    {
        const std::uint32_t group = (std::uint32_t{p[0]} << 16) |
                                    (left == 2 ? std::uint32_t{p[1]} << 8 : 0);
        *out++ = kDigits[group >> 18];
        *out++ = kDigits[(group >> 12) & 63];
        *out++ = left == 2 ? kDigits[(group >> 6) & 63] : '=';
        *out++ = '=';
    }
    return out;
}

std::string JsonString(std::string_view text)
{
    std::string quoted(JsonStringTextSize(text, 0, text.size(), false) + 2, '"');
    JsonStringText(text, 0, text.size(), false, quoted.data() + 1);
    return quoted;
}

std::string JsonBytesMember(std::string_view key, std::string_view text)
{
    if (IsUtf8(text))
        return {};
    std::string member = ",\"" + std::string(key) + "_bytes\":\"";
    const std::size_t at = member.size();
    member.resize(at + Base64Size(text.size()));
    Base64(text, member.data() + at);
    return member + '"';
}

} // namespace quorrin
