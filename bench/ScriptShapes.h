// Generated Iptscrae scripts for the benchmarks, in three shapes:
//   dense  - chat handlers full of real triggers (CR LF line ends, as scripts
//            saved on the client's home platform have them);
//   sparse - a large script of room and user handlers with a trigger handler
//            only every 30 KiB or so;
//   nomsg  - the scanner's worst case: about 20,000 CHATSTR tests per MiB and
//            no "MSG" anywhere, so every test searches to the end of the text.
// Promise: a shape and a size always give the same bytes, exactly that many.
#ifndef QUORRIN_BENCH_SCRIPTSHAPES_H
#define QUORRIN_BENCH_SCRIPTSHAPES_H

#include <cstddef>
#include <string>
#include <string_view>

namespace quorrin::bench
{

enum class ScriptShape
{
    Dense,
    Sparse,
    NoMsg,
};

inline constexpr ScriptShape kAllShapes[] = {ScriptShape::Dense, ScriptShape::Sparse,
                                             ScriptShape::NoMsg};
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
        }
    }
    out.resize(bytes);
    return out;
}

} // namespace quorrin::bench

#endif
