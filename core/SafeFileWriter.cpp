#include "SafeFileWriter.h"

#include "ScriptReader.h"
#include "platform/Platform.h"

#include <cerrno>
#include <cstdint>
#include <new>
#include <string>
#include <utility>

namespace quorrin
{

namespace
{

// The pieces of either form of SaveFile, without copying the list.
struct Pieces
{
    const std::string_view* first;
    const std::string_view* last;
    const std::string_view* begin() const { return first; }
    const std::string_view* end() const { return last; }
};

// Each LF as the platform's line end, a bounded piece at a time, so that a
// long list is not copied whole.
int WriteText(platform::File& file, std::string_view text)
{
    const std::string_view lineEnd = platform::kLineEnd;
    if (lineEnd == "\n")
        return platform::WriteAll(file, text);
    constexpr std::size_t kPiece = std::size_t{64} * 1024;
    std::string piece;
    while (!text.empty())
    {
        const std::string_view part = text.substr(0, kPiece);
        text.remove_prefix(part.size());
        piece.clear();
        for (std::size_t start = 0; start < part.size();)
        {
            const std::size_t lf = part.find('\n', start);
            piece.append(part, start, lf == std::string_view::npos ? part.npos : lf - start);
            if (lf == std::string_view::npos)
                break;
            piece += lineEnd;
            start = lf + 1;
        }
        if (const int error = platform::WriteAll(file, piece))
            return error;
    }
    return 0;
}

// The size of text as WriteText writes it.
std::uint64_t TextSize(std::string_view text)
{
    std::uint64_t lines = 0;
    for (const char c : text)
        lines += c == '\n';
    return text.size() + lines * (platform::kLineEnd.size() - 1);
}

// A new file gets a pause point for tests after its first piece, when it is
// neither empty nor whole.
int WritePieces(platform::File& file, const Pieces& pieces, bool newFile = false)
{
    bool first = true;
    for (std::string_view piece : pieces)
    {
        if (const int error = WriteText(file, piece))
            return error;
        if (newFile && std::exchange(first, false))
            platform::PausePointForTests();
    }
    return 0;
}

// Where a new file in target's place would lose what target has. The
// earlier bytes are kept in memory and put back when anything fails.
SaveResult RewriteInPlace(const std::string& target, const Pieces& pieces)
{
    platform::File file;
    if (const int error = platform::OpenForRewrite(target, file))
        return {SaveStatus::OpenError, error};
    std::string earlier;
    const ReadResult read = ReadWholeScript(file, earlier);
    if (read.status != ReadStatus::Ok)
        return {SaveStatus::OpenError, read.status == ReadStatus::TooLarge ? ENOMEM : read.error};

    std::uint64_t size = 0;
    for (std::string_view piece : pieces)
        size += TextSize(piece);
    int error = platform::Rewind(file);
    if (!error)
        error = WritePieces(file, pieces);
    if (!error && size < earlier.size())
        error = platform::Resize(file, size);
    if (!error)
        error = platform::Sync(file);
    if (!error)
        error = file.Close();
    if (!error)
        return {SaveStatus::Ok, 0};
    if (file.IsOpen())
    {
        // Best effort: the save has failed whatever happens here.
        if (!platform::Rewind(file) && !platform::WriteAll(file, earlier) &&
            !platform::Resize(file, earlier.size()))
            static_cast<void>(platform::Sync(file));
    }
    return {SaveStatus::WriteError, error};
}

// Removes the new file on every way out but a successful commit, an
// exception included.
class UncommittedFile
{
public:
    ~UncommittedFile()
    {
        if (!m_committed)
            platform::Discard(m_created);
    }
    platform::NewFile& operator*() { return m_created; }
    void Committed() { m_committed = true; }

private:
    platform::NewFile m_created;
    bool m_committed = false;
};

SaveResult ReplaceFile(const std::string& target, bool exists, const Pieces& pieces)
{
    UncommittedFile created;
    bool inPlace = false;
    if (const int error = platform::CreateBeside(target, exists, *created, inPlace))
        return {SaveStatus::OpenError, error};
    if (inPlace)
        return RewriteInPlace(target, pieces);
    int error = WritePieces((*created).file, pieces, true);
    if (!error)
        error = platform::Commit(*created, target);
    if (error)
        return {SaveStatus::WriteError, error};
    created.Committed();
    return {SaveStatus::Ok, 0};
}

// A FIFO, a device or an open descriptor: nothing can be renamed over it,
// and it holds no earlier content to lose.
SaveResult WriteThrough(platform::File& file, const Pieces& pieces)
{
    int error = WritePieces(file, pieces);
    const int closed = file.Close();
    if (!error)
        error = closed;
    return {error ? SaveStatus::WriteError : SaveStatus::Ok, error};
}

SaveResult Save(const char* path, const Pieces& pieces)
{
    if (!*path)
        return {SaveStatus::OpenError, ENOENT};
    platform::SaveTarget target;
    if (const int error = platform::Locate(path, target))
        return {SaveStatus::OpenError, error};
    using Kind = platform::SaveTarget::Kind;
    switch (target.kind)
    {
    case Kind::Folder:
        return {SaveStatus::OpenError, EISDIR};
    case Kind::Descriptor:
        return WriteThrough(target.descriptor, pieces);
    case Kind::Other:
    {
        platform::File file;
        if (const int error = platform::OpenInPlace(target.path.c_str(), file))
            return {SaveStatus::OpenError, error};
        return WriteThrough(file, pieces);
    }
    case Kind::Regular:
        if (const int error = platform::CheckWritable(target.path))
            return {SaveStatus::OpenError, error};
        return ReplaceFile(target.path, true, pieces);
    case Kind::Missing:
        break;
    }
    return ReplaceFile(target.path, false, pieces);
}

SaveResult SavePieces(const char* path, const Pieces& pieces)
{
    try
    {
        return Save(path, pieces);
    }
    catch (const std::bad_alloc&)
    {
        return {SaveStatus::WriteError, ENOMEM};
    }
}

} // namespace

SaveResult SaveFile(const char* path, std::initializer_list<std::string_view> pieces)
{
    return SavePieces(path, Pieces{pieces.begin(), pieces.end()});
}

SaveResult SaveFile(const char* path, const std::vector<std::string_view>& pieces)
{
    return SavePieces(path, Pieces{pieces.data(), pieces.data() + pieces.size()});
}

} // namespace quorrin
