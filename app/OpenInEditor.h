// Enter or a double-click on a "COMMAND>> " line of the log opens the script
// that line was listed from at its line in an editor: the QUORRIN_EDITOR
// command when it is set (EditorCommand.h), else the desktop's default
// application for the script's type given the line where its command line
// is known to take one, else the script as the desktop opens it (xdg-open,
// Windows' association), without a line. Other lines do nothing.
//
// Promises: the editor runs on its own, the window does not wait for it; no
// shell runs, so the environment names a program and its arguments and
// nothing more; a failure to start it is one "ERROR>> " line in the log and
// changes nothing else.
#ifndef QUORRIN_APP_OPENINEDITOR_H
#define QUORRIN_APP_OPENINEDITOR_H

#include "CommandPlaces.h"

class LogWindow;

void BindOpenInEditor(LogWindow& log);

// Opens place's script there; false when nothing could be started.
bool OpenInEditor(const CommandPlaces::Place& place, LogWindow& log);

#endif
