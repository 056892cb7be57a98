/*
 * Appends text to blocks of at most 1 MiB and writes nothing until Finish hands them all to one
 * save. Begin marks the current end and Drop cuts back to it, so Begin must come before a list's
 * Text calls.
 */
#include "FileSink.h"

#include "FailureReason.h"
#include "Report.h"
#include "SafeFileWriter.h"

#include <algorithm>

namespace
{

constexpr std::size_t kBlockBytes = std::size_t{1024} * 1024;

} // namespace

void FileSink::Begin()
{
    m_blocksAtBegin = m_blocks.size();
    m_sizeAtBegin = m_blocks.empty() ? 0 : m_blocks.back().size();
}

bool FileSink::Text(std::string_view text)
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

void FileSink::Drop()
{
    // If a list began at byte 10 of the only block and spilled into a second, this removes the
    // second and the next step trims the first to 10.
    m_blocks.resize(m_blocksAtBegin);
    if (!m_blocks.empty())
        m_blocks.back().resize(m_sizeAtBegin);
}

bool FileSink::Finish()
{
    const std::vector<std::string_view> pieces(m_blocks.begin(), m_blocks.end());
    const quorrin::SaveResult saved = quorrin::SaveFile(m_file, pieces);
    if (saved.status != quorrin::SaveStatus::Ok)
    {
        ReportFailure(m_file, quorrin::FailureReason(saved.error));
        return false;
    }
    return true;
}
