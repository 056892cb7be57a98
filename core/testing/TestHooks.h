// Named moments in the programs' work at which a test can act: stop the
// process, change a file, or have a way taken that the system offers only
// sometimes. Nothing in a shipped program watches them, so each point costs
// one check of an empty function. Tests set an observer in their own
// process; a test build of a program links one that takes its orders from
// the environment (tests/support/EnvironmentHooks.cpp).
#ifndef QUORRIN_CORE_TESTHOOKS_H
#define QUORRIN_CORE_TESTHOOKS_H

#include <functional>
#include <string_view>

namespace quorrin::testhooks
{

// A piece of a script's list text has been handed on to be written.
inline constexpr std::string_view kListHandedOn = "list: handed on";
// A script's size has been taken; nothing is read or mapped yet.
inline constexpr std::string_view kReadSized = "read: sized";
// A script's bytes are read or mapped, and not yet used.
inline constexpr std::string_view kReadLoaded = "read: loaded";
// Asks whether the check that a mapped script is still whole is to fail as
// where the file system cannot give the file's facts (EIO).
inline constexpr std::string_view kWholeCheckFails = "read: whole check fails";
// A new file has its first piece, and is neither empty nor whole.
inline constexpr std::string_view kSaveWriting = "save: writing";
// Asks whether a new file is to have a name while it is written, where the
// system could make it without one.
inline constexpr std::string_view kSaveNamed = "save: named";
// A file rewritten in place has its first piece, and is neither its
// earlier self nor whole.
inline constexpr std::string_view kSaveRewriting = "save: rewriting";
// Asks whether the close of a file rewritten in place is to fail, as a
// write deferred to it would make it.
inline constexpr std::string_view kSaveCloseFails = "save: close fails";
// Asks whether the file system is to refuse a new file's mode, as one
// without permissions does.
inline constexpr std::string_view kSaveModeRefused = "save: mode refused";

// Told each point as it is reached; its answer matters only at the points
// that ask, where true takes the way the test wants.
using Observer = std::function<bool(std::string_view point)>;

// The observer of this process; an empty one ends the watching.
void SetObserver(Observer observer);

// Tells the observer, if there is one; false when there is none.
bool Reached(std::string_view point);

} // namespace quorrin::testhooks

#endif
