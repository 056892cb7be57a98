/*
 * Gathers small pieces of text in a buffer and writes them to standard output together, while
 * large ones bypass it. The first failed write or flush is reported and sets m_failed, after which
 * Text and End return false without writing again.
 */
#include "StdoutSink.h"

#include "Report.h"
#include "TextOutput.h"

#include <cstdio>

namespace
{

constexpr std::size_t kPendingBytes = std::size_t{256} * 1024;
constexpr std::size_t kDirectBytes = std::size_t{64} * 1024;

} // namespace

StdoutSink::StdoutSink()
{
    m_pending.reserve(kPendingBytes);
}

bool StdoutSink::Text(std::string_view text)
{
    if (m_failed)
        return false;
    // Large pieces (a chunk's lines) go out as they are, small ones together.
    if (text.size() < kDirectBytes && m_pending.size() + text.size() <= kPendingBytes)
    {
        m_pending.append(text);
        return true;
    }
    // What is held goes out first, to keep the order. With 200 KiB held, a 60 KiB piece would pass
    // 256 KiB, so the 200 are written and the 60 held.
    if (!Write(m_pending))
        return false;
    m_pending.clear();
    if (text.size() >= kDirectBytes)
        return Write(text);
    m_pending.append(text);
    return true;
}

bool StdoutSink::End()
{
    if (m_failed)
        return false;
    if (!Write(m_pending))
        return false;
    m_pending.clear();
    if (!quorrin::FlushText(stdout))
    {
        ReportWriteError();
        m_failed = true;
    }
    return !m_failed;
}

bool StdoutSink::Write(std::string_view text)
{
    if (!quorrin::WriteText(stdout, text))
    {
        ReportWriteError();
        m_failed = true;
    }
    return !m_failed;
}
