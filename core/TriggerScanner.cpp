#include "TriggerScanner.h"

#include "LargeBuffer.h"
#include "LineBreaks.h"
#include "ScanSteps.h"

#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quorrin
{

namespace
{

constexpr std::size_t kNone = std::string_view::npos;
constexpr std::string_view kKeyword = "CHATSTR";

// 16 bytes at a time through the compiler's vector types (SSE2 on x86-64,
// NEON on ARM), so it builds anywhere GCC or Clang does; the one intrinsic
// has a plain fallback.
constexpr std::size_t kLanes = 16;
using Lanes = unsigned char __attribute__((vector_size(kLanes)));

Lanes Splat(unsigned char b)
{
    return Lanes{} + b;
}

Lanes Load(const char* at)
{
    Lanes lanes;
    std::memcpy(&lanes, at, kLanes);
    return lanes;
}

void Store(char* at, Lanes lanes)
{
    std::memcpy(at, &lanes, kLanes);
}

// Bit k set for each set lane k of a comparison's result.
template <typename Mask>
unsigned LaneBits(Mask mask)
{
#if defined(__SSE2__)
    return static_cast<unsigned>(_mm_movemask_epi8(reinterpret_cast<__m128i>(mask)));
#else
    unsigned bits = 0;
    for (std::size_t k = 0; k < kLanes; ++k)
        bits |= mask[k] ? 1u << k : 0u;
    return bits;
#endif
}

// Case-insensitive search for a pattern of ASCII letters. Setting bit 0x20
// turns exactly 'A'-'Z' and 'a'-'z' into the lower-case letter, so comparing
// b | 0x20 with a lower-case letter folds case without any false match. A
// vector pass finds the places where both the first and the last letter
// stand, 16 at a time; only those are compared in full.
class FoldedPattern
{
public:
    explicit FoldedPattern(std::string_view letters) : m_pattern(letters.size(), '\0')
    {
        for (std::size_t i = 0; i < letters.size(); ++i)
            m_pattern[i] = static_cast<char>(letters[i] | kCaseBit);
    }

    std::size_t Find(std::string_view text, std::size_t from) const
    {
        const std::size_t len = m_pattern.size();
        if (from > text.size() || text.size() - from < len)
            return kNone;
        const char* data = text.data();
        const std::size_t lastStart = text.size() - len; // the last place a match can start
        const Lanes caseBit = Splat(kCaseBit);
        const Lanes first = Splat(static_cast<unsigned char>(m_pattern.front()));
        const Lanes last = Splat(static_cast<unsigned char>(m_pattern.back()));
        std::size_t i = from;
        for (; i + kLanes <= lastStart + 1; i += kLanes)
        {
            const auto hits = ((Load(data + i) | caseBit) == first) &
                              ((Load(data + i + len - 1) | caseBit) == last);
            for (unsigned bits = LaneBits(hits); bits != 0; bits &= bits - 1)
            {
                const std::size_t at = i + static_cast<std::size_t>(__builtin_ctz(bits));
                if (Matches(data + at))
                    return at;
            }
        }
        for (; i <= lastStart; ++i)
            if (Matches(data + i))
                return i;
        return kNone;
    }

private:
    static constexpr unsigned char kCaseBit = 0x20;

    bool Matches(const char* at) const
    {
        for (std::size_t j = 0; j < m_pattern.size(); ++j)
            if ((at[j] | kCaseBit) != m_pattern[j])
                return false;
        return true;
    }

    std::string m_pattern; // lower case
};

std::size_t FindByte(std::string_view text, char byte, std::size_t from)
{
    if (from >= text.size())
        return kNone;
    const void* hit = std::memchr(text.data() + from, byte, text.size() - from);
    return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - text.data()) : kNone;
}

// The first match at or after a position that only ever moves forward. The
// answer for an earlier position stays right for a later one as long as the
// match does not lie before it, so each search resumes where the last ended
// and the whole scan reads the text once per pattern.
template <typename Search>
class ForwardMatch
{
public:
    explicit ForwardMatch(Search search) : m_search(search) {}

    std::size_t From(std::size_t pos)
    {
        if (!m_known || (m_found != kNone && m_found < pos))
        {
            m_found = m_search(pos);
            m_known = true;
        }
        return m_found;
    }

private:
    Search m_search;
    std::size_t m_found = kNone;
    bool m_known = false;
};

template <typename Search>
ForwardMatch<Search> MakeForwardMatch(Search search)
{
    return ForwardMatch<Search>(search);
}

// Copies the byte at in, or the line break that starts there as one space.
char* CopyNormalized(const char*& in, const char* end, char* out)
{
    const std::size_t lineBreak = LineBreakLength(in, end);
    *out++ = lineBreak ? ' ' : *in;
    in += lineBreak ? lineBreak : 1;
    return out;
}

// "CHATSTR =" and "CHATSTR=" set the variable; "CHATSTR ==" compares it.
bool IsAssignment(std::string_view text, std::size_t keyword)
{
    std::size_t at = keyword + kKeyword.size();
    if (at < text.size() && text[at] == ' ')
        ++at;
    return at < text.size() && text[at] == '=' && (at + 1 == text.size() || text[at + 1] != '=');
}

} // namespace

void NormalizeLineBreaks(std::string& bytes)
{
    // Written behind the reading point; they coincide until the first CR LF.
    char* out = bytes.data();
    const char* in = bytes.data();
    const char* const end = in + bytes.size();
    const Lanes cr = Splat(kCr);
    const Lanes lf = Splat(kLf);
    const Lanes crToSpace = Splat(kCr ^ ' ');
    const Lanes lfToSpace = Splat(kLf ^ ' ');
    while (end - in >= static_cast<std::ptrdiff_t>(kLanes))
    {
        const Lanes block = Load(in);
        const auto isCr = block == cr;
        const auto isLf = block == lf;
        const unsigned crBits = LaneBits(isCr);
        if (crBits == 0)
        {
            // Each LF is one byte that becomes one space.
            Store(out, block ^ (isLf & lfToSpace));
            in += kLanes;
            out += kLanes;
            continue;
        }
        const Lanes spaced = block ^ (isCr & crToSpace) ^ (isLf & lfToSpace);
        // The LF of a CR LF pair goes; a CR in the last lane takes the LF
        // just after the block with it.
        const unsigned dropped = (crBits << 1) & LaneBits(isLf);
        const bool crLfAcross = (crBits >> (kLanes - 1)) != 0 &&
                                end - in > static_cast<std::ptrdiff_t>(kLanes) && in[kLanes] == kLf;
        in += kLanes + (crLfAcross ? 1 : 0);
        char lanes[kLanes];
        Store(lanes, spaced);
        std::size_t from = 0;
        for (unsigned bits = dropped; bits != 0; bits &= bits - 1)
        {
            const auto lane = static_cast<std::size_t>(__builtin_ctz(bits));
            std::memcpy(out, lanes + from, lane - from);
            out += lane - from;
            from = lane + 1;
        }
        std::memcpy(out, lanes + from, kLanes - from);
        out += kLanes - from;
    }
    while (in < end)
        out = CopyNormalized(in, end, out);
    bytes.resize(static_cast<std::size_t>(out - bytes.data()));
}

std::vector<TriggerCommand> FindTriggerCommands(std::string_view text)
{
    static const FoldedPattern keyword(kKeyword);
    static const FoldedPattern closing("IF");
    static const FoldedPattern message("MSG");

    auto nextIf = MakeForwardMatch([&](std::size_t from) { return closing.Find(text, from); });
    auto nextEquals = MakeForwardMatch([&](std::size_t from) { return FindByte(text, '=', from); });
    auto nextMsg = MakeForwardMatch([&](std::size_t from) { return message.Find(text, from); });

    std::vector<TriggerCommand> commands;
    // Room for a trigger every 64 bytes, as in a script of nothing else;
    // pages of it that stay unused are never touched.
    ReserveLarge(commands, text.size() / 64);
    std::size_t pos = 0;
    for (;;)
    {
        const std::size_t at = keyword.Find(text, pos);
        if (at == kNone)
            break;
        pos = at + kKeyword.size(); // where a skip resumes

        if (IsAssignment(text, at))
            continue;
        const std::size_t closeAt = nextIf.From(at);
        if (closeAt == kNone)
            continue;
        const std::size_t equalsAt = nextEquals.From(at);
        if (equalsAt == kNone)
            continue;
        if (equalsAt < closeAt && (equalsAt + 1 >= text.size() || text[equalsAt + 1] != '='))
            continue;
        const std::size_t msgAt = nextMsg.From(at);
        if (msgAt == kNone)
            continue;
        if (msgAt < closeAt && text[msgAt - 1] != ' ')
            continue;

        const std::size_t end = closeAt + 2;
        commands.push_back({at, end - at});
        pos = end;
    }
    return commands;
}

std::vector<std::size_t> KeywordLines(std::string_view raw,
                                      const std::vector<TriggerCommand>& commands)
{
    std::vector<std::size_t> lines;
    lines.reserve(commands.size());
    std::size_t line = 1;
    const char* in = raw.data();
    const char* const end = in + raw.size();
    std::size_t textAt = 0; // the same place, counted in normalised bytes
    for (const TriggerCommand& command : commands)
    {
        for (; textAt < command.offset && in < end; ++textAt)
        {
            const std::size_t lineBreak = LineBreakLength(in, end);
            line += lineBreak ? 1 : 0;
            in += lineBreak ? lineBreak : 1;
        }
        lines.push_back(line);
    }
    return lines;
}

ScriptScan ScanScript(std::string bytes, bool withKeywordLines)
{
    ScriptScan scan;
    const auto scanText = [&scan] {
        NormalizeLineBreaks(scan.text);
        scan.commands = FindTriggerCommands(scan.text);
    };
    if (!withKeywordLines)
    {
        scan.text = std::move(bytes);
        scanText();
        return scan;
    }
    // Lines are counted in the bytes as given, before their breaks go.
    scan.text = bytes;
    scanText();
    scan.keywordLines = KeywordLines(bytes, scan.commands);
    return scan;
}

} // namespace quorrin
