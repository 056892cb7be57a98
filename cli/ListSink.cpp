#include "ListSink.h"

#include "Report.h"
#include "SafeFileWriter.h"
#include "platform/Console.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace
{

constexpr std::size_t kPendingBytes = std::size_t{256} * 1024;
constexpr std::size_t kDirectBytes = std::size_t{64} * 1024;
constexpr std::size_t kBlockBytes = std::size_t{1024} * 1024;

} // namespace

ListSink::ListSink(const char* file) : m_file(file)
{
    if (!m_file)
        m_pending.reserve(kPendingBytes);
}

void ListSink::Begin()
{
    m_blocksAtBegin = m_blocks.size();
    m_sizeAtBegin = m_blocks.empty() ? 0 : m_blocks.back().size();
}

bool ListSink::Text(std::string_view text)
{
    if (m_failed)
        return false;
    if (m_file)
    {
        while (!text.empty())
        {
            if (m_blocks.empty() || m_blocks.back().size() == kBlockBytes)
            {
                m_blocks.emplace_back();
                m_blocks.back().reserve(kBlockBytes);
            }
            std::string& block = m_blocks.back();
            const std::size_t take = std::min(text.size(), kBlockBytes - block.size());
            block.append(text.data(), take);
            text.remove_prefix(take);
        }
        return true;
    }
    // Large pieces (a chunk's lines) go out as they are, small ones together.
    if (text.size() < kDirectBytes && m_pending.size() + text.size() <= kPendingBytes)
    {
        m_pending.append(text);
        return true;
    }
    if (!Write(m_pending))
        return false;
    m_pending.clear();
    if (text.size() >= kDirectBytes)
        return Write(text);
    m_pending.append(text);
    return true;
}

bool ListSink::End()
{
    if (m_file || m_failed)
        return !m_failed;
    if (!Write(m_pending))
        return false;
    m_pending.clear();
    if (std::fflush(stdout) != 0)
    {
        ReportFailure("standard output", std::strerror(errno));
        m_failed = true;
    }
    return !m_failed;
}

void ListSink::Drop()
{
    m_pending.clear();
    if (!m_file)
        return;
    m_blocks.resize(m_blocksAtBegin);
    if (!m_blocks.empty())
        m_blocks.back().resize(m_sizeAtBegin);
}

bool ListSink::Write(std::string_view text)
{
    if (!quorrin::platform::WriteText(stdout, text))
    {
        ReportFailure("standard output", std::strerror(errno));
        m_failed = true;
    }
    return !m_failed;
}

bool ListSink::Save() const
{
    const std::vector<std::string_view> pieces(m_blocks.begin(), m_blocks.end());
    const quorrin::SaveResult saved = quorrin::SaveFile(m_file, pieces);
    if (saved.status != quorrin::SaveStatus::Ok)
    {
        // Memory running out is reported as everywhere else.
        ReportFailure(m_file, saved.error == ENOMEM ? "script too large for memory"
                                                    : std::strerror(saved.error));
        return false;
    }
    return true;
}
