#include "SafeFileWriter.h"

#include "platform/Platform.h"

#include <cerrno>
#include <string>

namespace quorrin
{

namespace
{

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

// The pieces of either form of SaveFile, without copying the list.
struct Pieces
{
    const std::string_view* first;
    const std::string_view* last;
    const std::string_view* begin() const { return first; }
    const std::string_view* end() const { return last; }
};

int WritePieces(platform::File& file, const Pieces& pieces)
{
    for (std::string_view piece : pieces)
        if (const int error = WriteText(file, piece))
            return error;
    return 0;
}

SaveResult ReplaceFile(const std::string& target, bool exists, const Pieces& pieces)
{
    platform::NewFile created;
    if (const int error = platform::CreateBeside(target, exists, created))
        return {SaveStatus::OpenError, error};
    int error = WritePieces(created.file, pieces);
    if (!error)
        error = platform::Commit(created, target);
    if (!error)
        return {SaveStatus::Ok, 0};
    platform::Discard(created);
    return {SaveStatus::WriteError, error};
}

// A FIFO or a device: nothing can be renamed over it, and it holds no
// earlier content to lose.
SaveResult WriteInPlace(const char* path, const Pieces& pieces)
{
    platform::File file;
    if (const int error = platform::OpenInPlace(path, file))
        return {SaveStatus::OpenError, error};
    int error = WritePieces(file, pieces);
    const int closed = file.Close();
    if (!error)
        error = closed;
    return {error ? SaveStatus::WriteError : SaveStatus::Ok, error};
}

SaveResult SavePieces(const char* path, const Pieces& pieces)
{
    if (!*path)
        return {SaveStatus::OpenError, ENOENT};
    platform::PathKind kind = platform::PathKind::Missing;
    if (const int error = platform::Examine(path, kind))
        return {SaveStatus::OpenError, error};
    if (kind == platform::PathKind::Folder)
        return {SaveStatus::OpenError, EISDIR};
    if (kind == platform::PathKind::Other)
        return WriteInPlace(path, pieces);
    std::string target = path;
    if (const int error = platform::ResolveLinks(target))
        return {SaveStatus::OpenError, error};
    return ReplaceFile(target, kind == platform::PathKind::Regular, pieces);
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
