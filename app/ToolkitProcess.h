// What the process settles before the toolkit starts, so that the window's
// own needs stay small and predictable when memory is short, and whether it
// has the room to start the toolkit at all.
//
// Promises: called once, first thing in main, PrepareProcessForToolkit
// changes nothing the user sees; a setting the user has made in the
// environment is kept.
#ifndef QUORRIN_APP_TOOLKITPROCESS_H
#define QUORRIN_APP_TOOLKITPROCESS_H

#include <cstdint>

void PrepareProcessForToolkit();

// The least address space the window is taken to start in. Below about
// 97 MiB GLib ends the toolkit's start-up on Debian 12 (SIGTRAP, SIGSEGV),
// and up to a few MiB above it whether its threads find room depends on
// their timing; the window's memory sweep prints the figure it finds.
inline constexpr std::uint64_t kToolkitAddressSpace = std::uint64_t{100} << 20;

// Where the process's address-space limit is below kToolkitAddressSpace,
// says so on standard error and returns false: the toolkit would end the
// process without a word. True otherwise; on Windows always.
bool ToolkitHasRoom();

#endif
