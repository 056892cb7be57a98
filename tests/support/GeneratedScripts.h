// Scripts of a given size made for tests: many triggers, each line a
// command, or chat handlers as dense as the benchmarks' (CR LF ends, a
// trigger every 70 bytes or so).
#ifndef QUORRIN_TESTS_SUPPORT_GENERATEDSCRIPTS_H
#define QUORRIN_TESTS_SUPPORT_GENERATEDSCRIPTS_H

#include <cstddef>
#include <string>

// At least size bytes of lines "CHATSTR "wordN" == IF { "hi" LOCALMSG }".
inline std::string TriggerLines(std::size_t size)
{
    std::string script;
    for (int i = 0; script.size() < size; ++i)
        script += "CHATSTR \"word" + std::to_string(i) + "\" == IF { \"hi\" LOCALMSG }\n";
    return script;
}

// At least size bytes of chat handlers.
inline std::string ChatHandlers(std::size_t size)
{
    std::string script;
    for (int i = 0; script.size() < size; ++i)
    {
        const std::string n = std::to_string(i);
        script += "ON OUTCHAT {\r\n\t{ \"Hello!\" SAY } CHATSTR \"hi" + n + "\" == IF\r\n";
        script += "\t{ \"bye\" LOCALMSG } CHATSTR \"bye" + n + "\" == CHATSTR \"cya\" == OR IF\r\n";
        script += "\tCHATSTR \" :)\" + CHATSTR =\r\n}\r\n";
    }
    return script;
}

#endif
