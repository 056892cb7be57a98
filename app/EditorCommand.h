// The command that opens a script at a line in an editor, as a list of
// arguments run without a shell: from a template the user gives (the
// QUORRIN_EDITOR variable), or for an editor whose command line is known to
// take a line.
//
// Promises: a template is split as a shell splits words (quotes and
// backslashes; on Windows as its programs split their command line), never
// expanded otherwise: %f stands for the script's path and %l for the line
// (the field codes of desktop entries), %% for %; without %f the path comes
// last. The path and the line are each put in as they are, within one
// argument.
#ifndef QUORRIN_APP_EDITORCOMMAND_H
#define QUORRIN_APP_EDITORCOMMAND_H

#include <wx/arrstr.h>
#include <wx/string.h>

#include <cstddef>

// Empty when the template names no program.
wxArrayString CommandFromTemplate(const wxString& pattern, const wxString& script,
                                  std::size_t line);

// The program with the arguments that open script at line, for the editors
// known to take a line (gedit, GNOME Text Editor, Kate, Mousepad, VS Code,
// Notepad++), by the program's file name; empty for any other.
wxArrayString CommandForKnownEditor(const wxString& program, const wxString& script,
                                    std::size_t line);

#endif
