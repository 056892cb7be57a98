#include "JsonText.h"

#include "Utf8.h"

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

// The bytes of a word from the nth on (n < 8), in memory order: past the
// end of a range, to be taken as special.
std::uint64_t BytesFrom(std::size_t n)
{
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    return kHighBits & (~std::uint64_t{0} << (8 * n));
#else
    return kHighBits & (~std::uint64_t{0} >> (8 * n));
#endif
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
                const Utf8Unit unit = Utf8UnitAt(p - back, end);
                if (unit.length > back)
                    p += unit.length - back;
                break;
            }
    while (p < stop)
    {
        // A word at a time wherever eight bytes can be read, the range's
        // last few too.
        if (end - p >= 8)
        {
            const std::size_t left = static_cast<std::size_t>(stop - p);
            const std::uint64_t special = SpecialBytes(p) | (left < 8 ? BytesFrom(left) : 0);
            const std::size_t plain = special == 0 ? 8 : PlainBytes(special);
            out.Word(p, plain);
            p += plain;
            if (plain == 8 || p == stop)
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
            const Utf8Unit unit = Utf8UnitAt(p, end);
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
    const std::size_t size = JsonStringTextSize(text, 0, text.size(), false);
    std::string quoted(size + 2 + kJsonSlack, '"');
    JsonStringText(text, 0, text.size(), false, quoted.data() + 1);
    quoted.resize(size + 1);
    return quoted + '"';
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
