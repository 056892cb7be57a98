#include "ToolkitProcess.h"

#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void PrepareProcessForToolkit()
{
#if defined(__WXGTK__)
    // GTK looks for an OpenGL visual when it opens the display, which loads
    // the GL driver (with a software renderer, well over 100 MiB of address
    // space) into a window that draws no GL. Under a memory limit that was
    // the difference between starting and GLib ending the process.
    ::setenv("GDK_GL", "disable", 0);
#endif
#if defined(__GLIBC__)
    // Each thread that allocates would reserve an arena of 64 MiB of address
    // space of its own; the toolkit's font threads come and go during a
    // load, and a reservation they cannot get ends the process in GLib.
    // The scanner's threads ask for no memory while they run.
    ::mallopt(M_ARENA_MAX, 1);
#endif
}
