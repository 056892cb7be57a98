// Generated Iptscrae scripts for the benchmarks, in three shapes:
//   dense  - chat handlers full of real triggers (CR LF line ends, as scripts
//            saved on the client's home platform have them);
//   sparse - a large script of room and user handlers with a trigger handler
//            only every 30 KiB or so;
//   nomsg  - the scanner's worst case: about 20,000 CHATSTR tests per MiB and
//            no "MSG" anywhere, so every test searches to the end of the text;
//   mixed  - a script as people write them: chat handlers with triggers in
//            both cases, over one line or several, among room and user code,
//            comments and strings that mention "if" and "msg", LF line ends
//            with a CR LF stretch now and then, some accented text.
// Promise: a shape and a size always give the same bytes, exactly that many.
#ifndef QUORRIN_BENCH_SCRIPTSHAPES_H
#define QUORRIN_BENCH_SCRIPTSHAPES_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quorrin::bench
{

enum class ScriptShape
{
    Dense,
    Sparse,
    NoMsg,
    Mixed,
};

inline constexpr ScriptShape kAllShapes[] = {ScriptShape::Dense, ScriptShape::Sparse,
                                             ScriptShape::NoMsg, ScriptShape::Mixed};
inline constexpr std::size_t kMiB = std::size_t{1024} * 1024;

inline const char* ShapeName(ScriptShape shape)
{
    switch (shape)
    {
    case ScriptShape::Dense:
        return "dense";
    case ScriptShape::Sparse:
        return "sparse";
    case ScriptShape::NoMsg:
        return "nomsg";
    case ScriptShape::Mixed:
        return "mixed";
    }
    return "";
}

inline bool ParseShape(std::string_view name, ScriptShape& shape)
{
    for (ScriptShape candidate : kAllShapes)
        if (name == ShapeName(candidate))
        {
            shape = candidate;
            return true;
        }
    return false;
}

inline constexpr std::size_t kCommandsPerChatHandler = 5;

namespace detail
{

// One chat handler with kCommandsPerChatHandler triggers (when some MSG
// follows it), an assignment and a test whose first "=" lies past its IF; i
// keeps the words apart.
inline void AppendChatHandler(std::string& out, const std::string& i, const char* eol)
{
    const auto line = [&](std::string_view text) {
        out += text;
        out += eol;
    };
    line("ON OUTCHAT {");
    line("\t{ \"Hello there, friend!\" SAY } CHATSTR \"hi" + i + "\" == IF");
    line("\t{ \"See you soon\" LOCALMSG } CHATSTR \"bye" + i + "\" == CHATSTR \"cya" + i +
         "\" == OR IF");
    line("\tCHATSTR \" :)\" + CHATSTR =");
    line("\t{ \"waves\" GLOBALMSG } CHATSTR \"wave" + i + "\" SUBSTR IF");
    line("}");
    line("ON INCHAT {");
    line("\t{ \"pong\" WHOCHAT PRIVATEMSG } CHATSTR \"ping" + i + "\" == WHOCHAT WHOME <> AND IF");
    line("\t{ \"\" CHATSTR = } CHATSTR \"spam" + i + "\" == IFELSE");
    line("}");
}

// Room code with IF, "=" and MSG but no CHATSTR.
// Laid out as the script would stand in a file.
// clang-format off
inline void AppendRoomHandler(std::string& out, const std::string& i)
{
    out += "ON ENTER {\n"
           "\t\"Welcome to room " + i + "\" LOCALMSG\n"
           "\tUSERNAME \"guest\" == { 100 100 SETPOS } IF\n"
           "\t0 count =\n"
           "\t{ count 1 + count = } { count 10 < } WHILE\n"
           "\t{ \"door " + i + " opens\" ROOMMSG } ME ISGOD IF\n"
           "}\n"
           "ON LEAVE { \"bye from " + i + "\" SAY }\n";
}
// clang-format on

// A CHATSTR test every 52 bytes or so, none followed by any MSG.
inline void AppendNoMsgLine(std::string& out, std::size_t n)
{
    std::string word = std::to_string(n);
    word.insert(0, word.size() < 8 ? 8 - word.size() : 0, '0');
    out += "\t{ \"hello there\" SAY } CHATSTR \"word" + word + "\" == IF\n";
}

// The pieces of a mixed script, picked by a fixed sequence of numbers.
// clang-format off
inline void AppendMixedBlock(std::string& out, std::size_t n, std::uint32_t& seed)
{
    const auto next = [&seed](std::uint32_t range) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % range;
    };
    const std::string i = std::to_string(n);
    const char* eol = next(8) == 0 ? "\r\n" : "\n";
    const auto line = [&](const std::string& text) {
        out += text;
        out += eol;
    };
    switch (next(6))
    {
    case 0:
    case 1:
        line("ON OUTCHAT {");
        line("\t; answer the regulars in room " + i);
        line("\t{ \"Hi, \" WHOCHAT WHONAME & \"!\" & SAY } CHATSTR \"hello\" == IF");
        line("\t{ \"caf\xc3\xa9 " + i + "\" LOCALMSG } chatstr \"coffee" + i + "\" == if");
        line("\t{ 1 dance = } CHATSTR \"dance\" ==");
        line("\t\tCHATSTR \"boogie" + i + "\" == OR");
        line("\t\tIF");
        line("\t{ \"\" CHATSTR = } CHATSTR \"!mute\" == WHOCHAT ME == AND IFELSE");
        line("}");
        break;
    case 2:
        line("ON INCHAT {");
        line("\t{ \"pong\" WHOCHAT PRIVATEMSG } CHATSTR \"ping\" == WHOCHAT WHOME <> AND IF");
        line("\t{ CHATSTR \" (said " + i + " times)\" + CHATSTR = } count 3 > IF");
        line("}");
        break;
    case 3:
        line("ON ENTER {");
        line("\t\"Welcome back to room " + i + "\" LOCALMSG");
        line("\tUSERNAME \"guest\" == { 100 100 SETPOS } IF");
        line("\t{ count 1 + count = } { count 10 < } WHILE");
        line("}");
        break;
    case 4:
        line("; " + i + ": if the msg does not show, check the door script first");
        line("; notes: SAY, LOCALMSG and ROOMMSG differ in who sees them");
        break;
    default:
        line("ON SIGNON { \"Online: " + i + "\" ROOMMSG { 0 away = } IF }");
        line("ON ALARM { { \"tick\" LOCALMSG } away 1 == IF 60 ALARMEXEC }");
        break;
    }
}
// clang-format on

} // namespace detail

// A script of that many chat handlers, closed by a handler with a MSG so that
// the last one yields all its commands too.
inline std::string MakeChatScript(std::size_t handlers)
{
    std::string out;
    for (std::size_t n = 0; n < handlers; ++n)
        detail::AppendChatHandler(out, std::to_string(n), "\r\n");
    out += "ON SIGNOFF { \"Goodbye, all\" LOCALMSG }\r\n";
    return out;
}

inline std::string MakeScript(ScriptShape shape, std::size_t bytes)
{
    std::string out;
    out.reserve(bytes + 1024);
    std::uint32_t seed = 12345;
    for (std::size_t n = 0; out.size() < bytes; ++n)
    {
        const std::string i = std::to_string(n);
        switch (shape)
        {
        case ScriptShape::Dense:
            detail::AppendChatHandler(out, i, "\r\n");
            break;
        case ScriptShape::Sparse:
            if (n % 128 == 0)
                detail::AppendChatHandler(out, i, "\n");
            else
                detail::AppendRoomHandler(out, i);
            break;
        case ScriptShape::NoMsg:
            if (n % 64 == 0)
                out += n == 0 ? "ON OUTCHAT {\n" : "}\nON OUTCHAT {\n";
            detail::AppendNoMsgLine(out, n);
            break;
        case ScriptShape::Mixed:
            detail::AppendMixedBlock(out, n, seed);
            break;
        }
    }
    out.resize(bytes);
    return out;
}

} // namespace quorrin::bench

#endif
