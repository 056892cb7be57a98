// What a stop signal (SIGINT, SIGTERM or SIGHUP left at its default action)
// does to a save under way: first it undoes what the save has done so far,
// so that the target is as it was and no new file is left beside it, and
// then it ends the process as it would have. Nothing to do on Windows,
// which removes a pending new file itself however the process ends.
//
// One save at a time: a pending name or a rewrite, never both.
#ifndef QUORRIN_CORE_SAVEINTERRUPTION_H
#define QUORRIN_CORE_SAVEINTERRUPTION_H

#include "platform/Platform.h"

#include <string>
#include <string_view>

namespace quorrin
{

// Call with the stop signals held (platform::StopSignalsHeld): until
// UnwatchPendingName, a stop signal removes the name of the new file in
// folder, which must stay until then. Names longer than kMaxPendingName
// bytes are not watched.
inline constexpr std::size_t kMaxPendingName = 255;
void WatchPendingName(const platform::Folder& folder, const std::string& name);
void UnwatchPendingName();

// While it lives, a stop signal writes earlier back into file (a second
// handle of a file rewritten in place) and cuts the file to its size, so
// that it holds its earlier bytes again. file and earlier must outlive it.
class RewriteWatched
{
public:
    RewriteWatched(platform::File& file, std::string_view earlier);
    ~RewriteWatched();
    RewriteWatched(const RewriteWatched&) = delete;
    RewriteWatched& operator=(const RewriteWatched&) = delete;
};

} // namespace quorrin

#endif
