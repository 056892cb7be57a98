// Lists to standard output, each script's as it is made, so that a later
// script's failure on standard error comes after it. Memory: a buffer of
// 256 KiB; large pieces go out as they are.
#ifndef QUORRIN_CLI_STDOUTSINK_H
#define QUORRIN_CLI_STDOUTSINK_H

#include "ListSink.h"

#include <string>
#include <string_view>

class StdoutSink final : public ListSink
{
public:
    StdoutSink();

    void Begin() override {}
    bool Text(std::string_view text) override;
    // Writes out what is held and flushes standard output.
    bool End() override;
    void Drop() override { m_pending.clear(); }
    bool Failed() const override { return m_failed; }
    bool Finish() override { return true; }

private:
    bool Write(std::string_view text);

    bool m_failed = false;
    std::string m_pending;
};

#endif
