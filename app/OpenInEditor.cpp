/*
 * Turns a log line into a running editor. The key and double-click handlers look the line up among
 * the command margin's places; a place gives a command that carries the line number, or, when none
 * can be built, the script is opened without one. A start that fails is written to the log.
 */
#include "OpenInEditor.h"

#include "DefaultEditor.h"
#include "EditorCommand.h"
#include "LogWindow.h"

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/mimetype.h>
#include <wx/utils.h>

#include <vector>

namespace
{

wxArrayString EditorAtLine(const CommandPlaces::Place& place)
{
    wxString pattern;
    if (wxGetEnv("QUORRIN_EDITOR", &pattern))
    {
        wxArrayString command = CommandFromTemplate(pattern, place.script, place.line);
        if (!command.empty())
            return command;
    }
    const wxString program = DefaultEditorProgram(place.script);
    return program.empty() ? wxArrayString()
                           : CommandForKnownEditor(program, place.script, place.line);
}

// Where the program named is: as the system would find it, so that a name
// that finds none is reported rather than failing in a child no one sees.
wxString FoundProgram(const wxString& program)
{
#ifdef __WINDOWS__
    return program; // CreateProcess reports a program it cannot find
#else
    if (program.Contains("/"))
        return wxFileName::IsFileExecutable(program) ? program : wxString();
    wxString path;
    if (!wxGetEnv("PATH", &path))
        return {};
    // The '\0' turns off wxSplit's escape character, so a backslash in a folder's name stays.
    // Empty entries are passed over: with "/usr/bin::/bin", "vi" is tried as /usr/bin/vi, then
    // /bin/vi.
    for (const wxString& folder : wxSplit(path, ':', '\0'))
    {
        const wxString candidate = folder + "/" + program;
        if (!folder.empty() && wxFileName::IsFileExecutable(candidate))
            return candidate;
    }
    return {};
#endif
}

bool Run(wxArrayString command)
{
    // Replaced before the pointers below are taken from the strings. Only this copy changes, so
    // OpenInEditor can still name the program it asked for when none was found.
    command[0] = FoundProgram(command[0]);
    if (command[0].empty())
        return false;
    std::vector<const wchar_t*> argv;
    for (const wxString& argument : command)
        argv.push_back(argument.wc_str());
    argv.push_back(nullptr);
    // The failure is the log's line, not the toolkit's message box.
    const wxLogNull quiet;
    return wxExecute(argv.data(), wxEXEC_ASYNC) > 0;
}

bool OpenWithoutLine(const wxString& script)
{
#ifdef __WINDOWS__
    const wxLogNull quiet;
    return wxLaunchDefaultApplication(script);
#else
    wxArrayString command;
    command.push_back("xdg-open");
    command.push_back(script);
    return Run(command);
#endif
}

} // namespace

bool OpenInEditor(const CommandPlaces::Place& place, LogWindow& log)
{
    const wxArrayString command = EditorAtLine(place);
    const bool started = command.empty() ? OpenWithoutLine(place.script) : Run(command);
    if (!started)
        log << "ERROR>> Could not start the editor (" +
                   (command.empty() ? wxFileName(place.script).GetFullName() : command[0]) + ");\n";
    return started;
}

void BindOpenInEditor(LogWindow& log)
{
    // Tells whether the line has a place, not whether the editor started: Enter is used up even
    // when the start failed.
    const auto open = [&log](int line) {
        const std::optional<CommandPlaces::Place> place = log.GetCommandMargin().Places().At(line);
        if (place)
            OpenInEditor(*place, log);
        return place.has_value();
    };
    log.Bind(wxEVT_KEY_DOWN, [&log, open](wxKeyEvent& event) {
        const int key = event.GetKeyCode();
        // The order matters: open runs only for Enter without modifiers, and other keys go on to
        // the control.
        if ((key != WXK_RETURN && key != WXK_NUMPAD_ENTER) || event.GetModifiers() != wxMOD_NONE ||
            !open(log.LineFromPosition(log.GetCurrentPos())))
            event.Skip();
    });
    log.Bind(wxEVT_STC_DOUBLECLICK, [open](wxStyledTextEvent& event) {
        open(event.GetLine());
        // Passed on whether or not a place was found, so the control still handles the
        // double-click.
        event.Skip();
    });
}
