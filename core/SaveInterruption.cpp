/*
 * Undoes a half-done save from a signal handler, which takes no arguments from the save and so
 * finds its work in the globals here. Each watch fills in the plain data first, then stores the
 * atomic pointer that makes OnStop use it; unwatching clears that pointer before releasing the
 * signals.
 */
#include "SaveInterruption.h"

#include <atomic>
#include <cstring>

namespace quorrin
{

namespace
{

static_assert(std::atomic<const platform::Folder*>::is_always_lock_free &&
                  std::atomic<platform::File*>::is_always_lock_free,
              "read in a signal handler");
std::atomic<const platform::Folder*> g_pendingFolder{nullptr}; // none while no name is pending
char g_pendingName[kMaxPendingName + 1];
std::atomic<platform::File*> g_rewritten{nullptr}; // none while no file is being rewritten
// Borrowed from the caller's buffer, not copied.
const char* g_earlierBytes = nullptr;
std::size_t g_earlierSize = 0;

// Runs in a signal handler: only the platform's calls that are safe there.
void OnStop()
{
    if (const platform::Folder* folder = g_pendingFolder.load())
        platform::RemoveName(*folder, g_pendingName);
    if (platform::File* file = g_rewritten.load())
    {
        const std::string_view earlier(g_earlierBytes, g_earlierSize);
        // Resize drops what a longer rewrite left: with 4 earlier bytes and 10 written, 6 stale
        // ones remain until then.
        if (platform::Rewind(*file) == 0 && platform::WriteAll(*file, earlier) == 0 &&
            platform::Resize(*file, earlier.size()) == 0)
            static_cast<void>(platform::Sync(*file));
    }
}

} // namespace

void WatchPendingName(const platform::Folder& folder, const std::string& name)
{
    if (name.size() > kMaxPendingName)
        return;
    // The terminating null is copied too; a 255-byte name fills the buffer exactly.
    std::memcpy(g_pendingName, name.c_str(), name.size() + 1);
    g_pendingFolder.store(&folder);
    platform::CatchStopSignals(OnStop);
}

void UnwatchPendingName()
{
    g_pendingFolder.store(nullptr);
    platform::ReleaseStopSignals();
}

RewriteWatched::RewriteWatched(platform::File& file, std::string_view earlier)
{
    const platform::StopSignalsHeld held;
    g_earlierBytes = earlier.data();
    g_earlierSize = earlier.size();
    g_rewritten.store(&file);
    platform::CatchStopSignals(OnStop);
}

RewriteWatched::~RewriteWatched()
{
    const platform::StopSignalsHeld held;
    // Cleared while the caller's file and bytes still exist.
    g_rewritten.store(nullptr);
    platform::ReleaseStopSignals();
}

} // namespace quorrin
