/*
 * Builds the argument list that opens a script at a line. CommandFromTemplate splits the pattern
 * into words before Fields fills them in, so a path with spaces stays one argument;
 * CommandForKnownEditor picks arguments by program name. An empty array from either means nothing
 * to run.
 */
#include "EditorCommand.h"

#include <wx/cmdline.h>
#include <wx/filename.h>

namespace
{

wxString Fields(const wxString& argument, const wxString& script, const wxString& line, bool& named)
{
    wxString out;
    for (auto at = argument.begin(); at != argument.end(); ++at)
    {
        auto next = at + 1;
        if (*at != '%' || next == argument.end())
        {
            out += *at;
            continue;
        }
        if (*next == 'f')
        {
            out += script;
            named = true;
        }
        else if (*next == 'l')
            out += line;
        else
            out += *next;
        at = next;
    }
    return out;
}

} // namespace

wxArrayString CommandFromTemplate(const wxString& pattern, const wxString& script, std::size_t line)
{
#ifdef __WINDOWS__
    const wxCmdLineSplitType split = wxCMD_LINE_SPLIT_DOS;
#else
    const wxCmdLineSplitType split = wxCMD_LINE_SPLIT_UNIX;
#endif
    const wxArrayString words = wxCmdLineParser::ConvertStringToArgs(pattern, split);
    wxArrayString command;
    bool named = false;
    const wxString number = wxString::Format("%zu", line);
    for (const wxString& word : words)
        command.push_back(Fields(word, script, number, named));
    if (command.empty() || command[0].empty())
        return {};
    if (!named)
        command.push_back(script);
    return command;
}

wxArrayString CommandForKnownEditor(const wxString& program, const wxString& script,
                                    std::size_t line)
{
    const wxString number = wxString::Format("%zu", line);
    // Folder, extension and case are dropped, so Code.exe matches "code".
    const wxString name = wxFileName(program).GetName().Lower();
    wxArrayString command;
    command.push_back(program);
    if (name == "gedit" || name == "gnome-text-editor")
        command.push_back("+" + number);
    else if (name == "kate" || name == "mousepad")
    {
        command.push_back("--line");
        command.push_back(number);
    }
    else if (name == "code")
    {
        // Path and line share one argument here, so this returns before the path is added below.
        command.push_back("-g");
        command.push_back(script + ":" + number);
        return command;
    }
    else if (name == "notepad++")
        command.push_back("-n" + number);
    else
        return {};
    command.push_back(script);
    return command;
}
