#include "ToolkitProcess.h"

#include "ProcessLimits.h"
#include "TextOutput.h"

#include <cstdlib>
#include <string>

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

bool ToolkitHasRoom()
{
    const std::uint64_t limit = quorrin::AddressSpaceLimit();
    if (limit >= kToolkitAddressSpace)
        return true;
    constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
    // ulimit -v counts KiB.
    const std::string text = "quorrin-enumerator: an address-space limit of " +
                             std::to_string(limit / kMiB) +
                             " MiB is too small to start the window, which needs " +
                             std::to_string(kToolkitAddressSpace / kMiB) + " MiB (ulimit -v " +
                             std::to_string(kToolkitAddressSpace / 1024) + ")\n";
    static_cast<void>(quorrin::WriteText(stderr, text));
    return false;
}
