// Runs a scan and keeps everything it hands over: the commands and the list
// text, for tests to compare; and, as the scan's check that the script is
// still whole, where each check came in the text and whether any text came
// without one.
#ifndef QUORRIN_TESTS_SUPPORT_SCANCOLLECTOR_H
#define QUORRIN_TESTS_SUPPORT_SCANCOLLECTOR_H

#include "ListPrinters.h"
#include "ReferenceScanner.h"
#include "ScanTuning.h"

#include <string>
#include <string_view>
#include <vector>

struct ScanCollected
{
    std::vector<quorrin::TriggerCommand> commands;
    std::string text;
    std::size_t count = 0;              // what the scan returned
    std::size_t pieces = 0;             // of text handed on
    std::vector<std::size_t> checkedAt; // the text's size at each check
    bool unchecked = false;             // some text came with no check since the last
};

// failCheck: the check (from 1) that says the script is no longer whole; 0
// for none. Each check also asks whole, when given.
inline ScanCollected ScanCollect(std::string_view script, const quorrin::ListPrinter& printer,
                                 const quorrin::ScanTuning& tuning, std::size_t failCheck = 0,
                                 quorrin::WholeScriptCheck* whole = nullptr)
{
    class Collector : public quorrin::TextSink,
                      public quorrin::CommandObserver,
                      public quorrin::WholeScriptCheck
    {
    public:
        Collector(ScanCollected& into, std::size_t failCheck, quorrin::WholeScriptCheck* whole)
            : m_into(into),
              m_failCheck(failCheck),
              m_whole(whole)
        {
        }
        void Seen(const quorrin::TriggerCommand* commands, std::size_t count) override
        {
            m_into.commands.insert(m_into.commands.end(), commands, commands + count);
        }
        bool StillWhole() override
        {
            m_into.checkedAt.push_back(m_into.text.size());
            m_checked = true;
            return (!m_whole || m_whole->StillWhole()) && m_into.checkedAt.size() != m_failCheck;
        }
        bool Text(std::string_view text) override
        {
            m_into.unchecked = m_into.unchecked || !m_checked;
            m_checked = false;
            ++m_into.pieces;
            m_into.text += text;
            return true;
        }

    private:
        ScanCollected& m_into;
        const std::size_t m_failCheck;
        quorrin::WholeScriptCheck* const m_whole;
        bool m_checked = false;
    };
    ScanCollected collected;
    Collector collector(collected, failCheck, whole);
    collected.count = quorrin::ScanScriptTuned(script, printer, collector, tuning, &collector,
                                               &collector);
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
