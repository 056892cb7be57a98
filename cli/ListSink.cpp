#include "ListSink.h"

#include "Report.h"
#include "SafeFileWriter.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

bool ListSink::Put(std::vector<std::string> pieces)
{
    if (m_file)
    {
        for (std::string& piece : pieces)
            m_kept.push_back(std::move(piece));
        return true;
    }
    for (const std::string& piece : pieces)
        if (std::fwrite(piece.data(), 1, piece.size(), stdout) != piece.size())
        {
            ReportFailure("standard output", std::strerror(errno));
            return false;
        }
    // Flushed script by script, so that a later script's failure on standard
    // error comes after the lists before it.
    if (std::fflush(stdout) != 0)
    {
        ReportFailure("standard output", std::strerror(errno));
        return false;
    }
    return true;
}

bool ListSink::Save() const
{
    const std::vector<std::string_view> pieces(m_kept.begin(), m_kept.end());
    const quorrin::SaveResult saved = quorrin::SaveFile(m_file, pieces);
    if (saved.status != quorrin::SaveStatus::Ok)
    {
        ReportFailure(m_file, std::strerror(saved.error));
        return false;
    }
    return true;
}
