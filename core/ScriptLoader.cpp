#include "ScriptLoader.h"

#include "FailureReason.h"
#include "FileReading.h"
#include "ScriptFetch.h"
#include "TestHooks.h"
#include "WalkedFolder.h"
#include "WatchedMapping.h"
#include "platform/Platform.h"

#include <cerrno>
#include <limits>
#include <new>
#include <string>

namespace quorrin
{

struct ScriptLoader::State
{
    platform::File file;
    bool stream = false; // standard input, a FIFO or a pipe: read to its end
    WatchedMapping mapped;
    std::string read;
    ReadResult failed{ReadStatus::Ok, 0}; // the first failed check
    // Gone before the mapping and the file it reads.
    std::unique_ptr<ScriptFetch> fetch;
};

namespace
{

ReadResult Ok()
{
    return {ReadStatus::Ok, 0};
}

ReadResult Changed()
{
    return {ReadStatus::Changed, kChangedWhileRead};
}

ReadResult ReadFailure(int error)
{
    return {error == ENOMEM ? ReadStatus::TooLarge : ReadStatus::ReadError, error};
}

// Reads the file to its end; expected is the size taken before (0 when not
// known), and fewer bytes than that are a change.
ReadResult ReadWhole(platform::File& file, std::uint64_t expected, std::string& bytes)
{
    if (const int error = ReadToEnd(file, expected, bytes))
        return ReadFailure(error);
    if (bytes.size() < expected)
    {
        std::string().swap(bytes);
        return Changed();
    }
    return Ok();
}

// Maps the file as it is now; as it grows meanwhile, maps it again.
ReadResult MapGrowing(platform::File& file, std::uint64_t size, WatchedMapping& mapped)
{
    for (int attempt = 0;; ++attempt)
    {
        if (size > std::numeric_limits<std::size_t>::max())
            return {ReadStatus::TooLarge, ENOMEM};
        if (const int error = mapped.Map(file, static_cast<std::size_t>(size)))
            return ReadFailure(error);
        platform::FileFacts now;
        if (const int error = platform::Examine(file, now))
            return ReadFailure(error);
        if (now.size < size)
            return Changed();
        if (now.size == size || attempt == 3)
            return Ok();
        size = now.size;
    }
}

// Below this a script is fetched in one request before the scan, which
// then runs on one thread: a thread to fetch it would gain nothing.
constexpr std::size_t kFetchAheadFrom = std::size_t{2} * 1024 * 1024;
// As much of a script's start as a look at its encoding reads, at least.
constexpr std::size_t kStartLookedAt = 4096;

// A mapped script that is not in memory yet is fetched in order, from the
// disk: the scan's threads would fetch their own parts at once, so out of
// order. A large one on a thread of its own, which the scan follows (a warm
// script's parts are mapped in by the scan's threads, side by side).
void FetchIfNeeded(const platform::File& file, const WatchedMapping& mapping,
                   std::unique_ptr<ScriptFetch>& fetch)
{
    if (platform::LooksResident(mapping.Data(), mapping.Size()))
        return;
    if (mapping.Size() >= kFetchAheadFrom)
    {
        fetch.reset(new (std::nothrow) ScriptFetch);
        if (fetch && fetch->Start(file, mapping.Size()))
        {
            // The start is looked at before the scan (its encoding): a
            // fault there would read around it through the mapping, which
            // shares the fetch's read-ahead and sets it back.
            fetch->WaitFor(kStartLookedAt);
            return;
        }
        fetch.reset();
    }
    platform::AdviseReadSoon(mapping.Data(), mapping.Size());
}

ReadResult LoadFile(platform::File& file, WatchedMapping& mapping, std::string& read,
                    std::unique_ptr<ScriptFetch>& fetch)
{
    // A size the system does not know (0 for some special files) is found
    // by reading.
    platform::FileFacts facts;
    const bool examined = platform::Examine(file, facts) == 0;
    // A made-up size (sysfs, procfs) is no size: the file is read to its
    // end like a stream.
    const std::uint64_t size = examined && platform::SizeIsContent(file) ? facts.size : 0;
    testhooks::Reached(testhooks::kReadSized);
    if (size > 0)
    {
        const ReadResult mapped = MapGrowing(file, size, mapping);
        if (mapped.status != ReadStatus::Ok)
            mapping = WatchedMapping();
        else
            FetchIfNeeded(file, mapping, fetch);
        // Not mapped here: read instead, from the size first taken.
        if (mapped.status != ReadStatus::ReadError)
            return mapped;
    }
    return ReadWhole(file, size, read);
}

// A stream's size is at most a hint (a redirected file tells it), and what
// it holds up to its end is all there is.
ReadResult LoadStream(platform::File& stream, std::string& read)
{
    platform::FileFacts facts;
    const bool regular = platform::Examine(stream, facts) == 0 &&
                         facts.kind == platform::FileKind::Regular;
    if (const int error = ReadToEnd(stream, regular ? facts.size : 0, read))
        return ReadFailure(error);
    return Ok();
}

} // namespace

ScriptLoader::ScriptLoader() = default;
ScriptLoader::~ScriptLoader() = default;

ReadResult ScriptLoader::Open(const char* path, NamedPipes pipes)
{
    platform::File file;
    return Take(platform::OpenForReading(path, file), file, pipes);
}

ReadResult ScriptLoader::OpenIn(const WalkedFolder& folder, const std::string& name,
                                bool followLinks)
{
    platform::File file;
    return Take(platform::OpenForReadingIn(folder.folder, name, followLinks, file), file,
                NamedPipes::Refused);
}

ReadResult ScriptLoader::Take(int openError, platform::File& file, NamedPipes pipes)
{
    m_state.reset(new (std::nothrow) State);
    if (!m_state)
        return {ReadStatus::TooLarge, ENOMEM};
    if (openError)
        return {ReadStatus::OpenError, openError};
    platform::FileFacts facts;
    if (const int error = platform::Examine(file, facts))
        return {ReadStatus::OpenError, error};
    if (facts.kind == platform::FileKind::Folder)
        return {ReadStatus::OpenError, EISDIR};
    m_state->stream = facts.kind == platform::FileKind::Pipe && pipes == NamedPipes::Read;
    if (facts.kind != platform::FileKind::Regular && !m_state->stream)
        return {ReadStatus::OpenError, kNotRegularFile};
    m_state->file = std::move(file);
    return Ok();
}

ReadResult ScriptLoader::OpenStandardInput()
{
    m_state.reset(new (std::nothrow) State);
    if (!m_state)
        return {ReadStatus::TooLarge, ENOMEM};
    m_state->stream = true;
    if (const int error = platform::OpenStandardInput(m_state->file))
        return {ReadStatus::OpenError, error};
    return Ok();
}

bool ScriptLoader::StandardInputIsTerminal()
{
    return platform::StandardInputIsTerminal();
}

bool ScriptLoader::IsFile(const char* path) const
{
    if (!m_state || !m_state->file.IsOpen())
        return false;
    platform::FileFacts opened;
    platform::FileFacts named;
    return platform::Examine(m_state->file, opened) == 0 &&
           platform::ExamineName(path, true, named) == 0 &&
           opened.kind == platform::FileKind::Regular &&
           named.kind == platform::FileKind::Regular && opened.device == named.device &&
           opened.identity == named.identity;
}

ReadResult ScriptLoader::Load()
{
    if (!m_state || !m_state->file.IsOpen())
        return {ReadStatus::OpenError, EBADF};
    State& state = *m_state;
    const ReadResult result = state.stream
                                  ? LoadStream(state.file, state.read)
                                  : LoadFile(state.file, state.mapped, state.read, state.fetch);
    if (result.status == ReadStatus::Ok && !state.stream)
        testhooks::Reached(testhooks::kReadLoaded);
    return result;
}

std::string_view ScriptLoader::Bytes() const
{
    if (!m_state)
        return {};
    if (m_state->mapped.Data())
        return {m_state->mapped.Data(), m_state->mapped.Size()};
    return m_state->read;
}

const ScriptArrival* ScriptLoader::Arrival() const
{
    return m_state ? m_state->fetch.get() : nullptr;
}

bool ScriptLoader::StillWhole()
{
    if (!m_state || !m_state->mapped.Data())
        return true;
    State& state = *m_state;
    if (state.failed.status != ReadStatus::Ok)
        return false;
    const WatchedMapping& mapped = state.mapped;
    platform::FileFacts now;
    const int error = testhooks::Reached(testhooks::kWholeCheckFails)
                          ? EIO
                          : platform::Examine(state.file, now);
    if (error)
        state.failed = {ReadStatus::ReadError, error};
    else if (mapped.CutShort() || now.size < mapped.Size())
        state.failed = Changed();
    return state.failed.status == ReadStatus::Ok;
}

ReadResult ScriptLoader::Finish()
{
    const ReadResult result = StillWhole() ? Ok() : m_state->failed;
    // Only read: a failed close loses nothing.
    m_state.reset();
    return result;
}

} // namespace quorrin
