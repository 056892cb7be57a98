#include "Paths.h"

namespace quorrin
{

namespace
{

// The length of the folder part of path, its last separator included.
std::size_t FolderLength(std::string_view path)
{
#ifdef _WIN32
    const std::size_t separator = path.find_last_of("\\/");
    if (separator != std::string_view::npos)
        return separator + 1;
    // "C:name": a name in the drive's current folder.
    const bool drive = path.size() >= 2 && path[1] == ':' &&
                       ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
    return drive ? 2 : 0;
#else
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? 0 : slash + 1;
#endif
}

} // namespace

std::string_view BaseName(std::string_view path)
{
    return path.substr(FolderLength(path));
}

std::string_view FolderOf(std::string_view path)
{
    return path.substr(0, FolderLength(path));
}

char SeparatorAfter(std::string_view path)
{
#ifdef _WIN32
    const std::size_t separator = path.find_last_of("\\/");
    return separator == std::string_view::npos ? kPathSeparator : path[separator];
#else
    static_cast<void>(path);
    return kPathSeparator;
#endif
}

} // namespace quorrin
