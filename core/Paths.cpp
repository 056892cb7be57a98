#include "Paths.h"

#include "platform/Platform.h"

namespace quorrin
{

std::string_view BaseName(std::string_view path)
{
    return path.substr(platform::FolderLength(path));
}

std::string_view FolderOf(std::string_view path)
{
    return path.substr(0, platform::FolderLength(path));
}

} // namespace quorrin
