/*
 * Swaps in a finished load's result; the parameters carry the old strings away.
 */
#include "ScanState.h"

void ScanState::Replace(wxString fileName, std::string commandList, int commandCount) noexcept
{
    m_fileName.swap(fileName);
    m_commandList.swap(commandList);
    m_commandCount = commandCount;
}
