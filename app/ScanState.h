// What the window knows of the last script it loaded: the file name, without
// folder, the text of its command list ("COMMAND>> " + command + "\n" each,
// the script's bytes as they were) and the number of commands. The scan
// writes it, the status bar and the export read it.
//
// Promises: the three always describe one script, or no script at all (an
// empty name and list, no commands); a load replaces them together.
#ifndef QUORRIN_APP_SCANSTATE_H
#define QUORRIN_APP_SCANSTATE_H

#include <wx/string.h>

#include <string>

class ScanState
{
public:
    const wxString& GetFileName() const { return m_fileName; }
    const std::string& GetCommandList() const { return m_commandList; }
    int GetCommandCount() const { return m_commandCount; }

    // Takes a load's result in place of the earlier one; once the arguments
    // are made, nothing can fail.
    void Replace(wxString fileName, std::string commandList, int commandCount) noexcept;

private:
    wxString m_fileName;
    std::string m_commandList;
    int m_commandCount = 0;
};

#endif
