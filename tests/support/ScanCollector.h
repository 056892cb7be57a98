// Runs a scan and keeps everything it hands over: the commands and the list
// text, for tests to compare.
#ifndef QUORRIN_TESTS_SUPPORT_SCANCOLLECTOR_H
#define QUORRIN_TESTS_SUPPORT_SCANCOLLECTOR_H

#include "ListPrinters.h"
#include "ReferenceScanner.h"
#include "ScanTuning.h"

#include <string>
#include <string_view>
#include <vector>

// The commands and the text are gathered through callbacks while the scan runs; the count is set
// from its return value afterwards, so a test can check the one against the other.
struct ScanCollected
{
    std::vector<quorrin::TriggerCommand> commands;
    std::string text;
    std::size_t count = 0; // what the scan returned
};

inline ScanCollected ScanCollect(std::string_view script, const quorrin::ListPrinter& printer,
                                 const quorrin::ScanTuning& tuning)
{
    // One object takes both roles, which is why ScanScriptTuned gets it twice below: by reference
    // for the text, by pointer for the commands.
    class Collector : public quorrin::TextSink, public quorrin::CommandObserver
    {
    public:
        explicit Collector(ScanCollected& into) : m_into(into) {}
        void Seen(const quorrin::TriggerCommand* commands, std::size_t count) override
        {
            // Adds to the end, so commands handed over in several calls stay in the order of those
            // calls.
            m_into.commands.insert(m_into.commands.end(), commands, commands + count);
        }
        bool Text(std::string_view text) override
        {
            m_into.text += text;
            return true;
        }

    private:
        ScanCollected& m_into;
    };
    // Declared before the collector, which holds a reference to it and fills it during the scan.
    ScanCollected collected;
    Collector collector(collected);
    collected.count = quorrin::ScanScriptTuned(script, printer, collector, tuning, &collector);
    return collected;
}

inline ScanCollected ScanCollect(std::string_view script,
                                 const quorrin::ListPrinter& printer = quorrin::PlainListPrinter())
{
    return ScanCollect(script, printer, quorrin::DefaultTuning(script.size()));
}

// The commands' texts, each line break made one space.
inline std::vector<std::string> CommandTexts(std::string_view script,
                                             const std::vector<quorrin::TriggerCommand>& commands)
{
    std::vector<std::string> texts;
    texts.reserve(commands.size());
    // Offsets and lengths are positions in the scanned script, so the caller must pass that same
    // text; an offset past its end makes substr throw.
    for (const quorrin::TriggerCommand& c : commands)
        texts.push_back(reference::Normalized(std::string(script.substr(c.offset, c.length))));
    return texts;
}

#endif
