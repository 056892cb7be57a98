#include "Paths.h"

namespace quorrin
{

namespace
{

std::size_t LastSeparator(std::string_view path)
{
    return path.rfind('/');
}

} // namespace

std::string_view BaseName(std::string_view path)
{
    const std::size_t slash = LastSeparator(path);
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string_view FolderOf(std::string_view path)
{
    const std::size_t slash = LastSeparator(path);
    return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
}

} // namespace quorrin
