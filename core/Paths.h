// Splitting a path into its folder and its name; what separates them is the
// platform's (platform/Platform.h). Paths are bytes, as the core takes them.
#ifndef QUORRIN_CORE_PATHS_H
#define QUORRIN_CORE_PATHS_H

#include <string_view>

namespace quorrin
{

// The part of a path after its last separator: the file's own name.
std::string_view BaseName(std::string_view path);

// The part of a path up to and including its last separator; empty for a
// name without a folder.
std::string_view FolderOf(std::string_view path);

} // namespace quorrin

#endif
