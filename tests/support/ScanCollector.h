// Runs ScanScript and keeps everything it hands over: the commands and the
// list text, for tests to compare.
#ifndef QUORRIN_TESTS_SUPPORT_SCANCOLLECTOR_H
#define QUORRIN_TESTS_SUPPORT_SCANCOLLECTOR_H

#include "TriggerScanner.h"

#include <string>
#include <string_view>
#include <vector>

struct ScanCollected
{
    std::vector<quorrin::TriggerCommand> commands;
    std::string text;
    std::size_t count = 0; // what ScanScript returned
};

inline ScanCollected ScanCollect(std::string_view script, const quorrin::ScanOptions& options = {})
{
    class Collector : public quorrin::CommandSink
    {
    public:
        explicit Collector(ScanCollected& into) : m_into(into) {}
        bool Commands(const quorrin::TriggerCommand* commands, std::size_t count) override
        {
            m_into.commands.insert(m_into.commands.end(), commands, commands + count);
            return true;
        }
        bool Text(std::string_view text) override
        {
            m_into.text += text;
            return true;
        }

    private:
        ScanCollected& m_into;
    };
    ScanCollected collected;
    Collector collector(collected);
    collected.count = quorrin::ScanScript(script, collector, options);
    return collected;
}

// The commands' texts, each line break made one space.
inline std::vector<std::string> CommandTexts(std::string_view script,
                                             const std::vector<quorrin::TriggerCommand>& commands)
{
    std::vector<std::string> texts;
    for (const quorrin::TriggerCommand& c : commands)
    {
        texts.emplace_back();
        quorrin::AppendNormalized(texts.back(), script.substr(c.offset, c.length));
    }
    return texts;
}

#endif
