// Paths and text files as each platform writes them: where a path's folder
// ends and how a line of a saved text file ends. Paths are bytes, as the
// core takes them.
#ifndef QUORRIN_CORE_PATHS_H
#define QUORRIN_CORE_PATHS_H

#include <string_view>

namespace quorrin
{

// How a line of a saved text file ends: LF, or CR LF on Windows, as the C
// library's text mode writes it there.
#ifdef _WIN32
inline constexpr std::string_view kLineEnd = "\r\n";
#else
inline constexpr std::string_view kLineEnd = "\n";
#endif

// The separator put between a folder's path and a name in it.
#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

// The part of a path after its last separator: the file's own name. The
// separator is '/'; on Windows also '\\', and a drive's "C:" is a folder.
std::string_view BaseName(std::string_view path);

// The part of a path up to and including its last separator; empty for a
// name without a folder.
std::string_view FolderOf(std::string_view path);

// The separator to put between path and the names below it, so that a path
// shown has one kind: on Windows the last one typed in path ('\\' or '/'),
// '\\' when there is none; elsewhere '/'.
char SeparatorAfter(std::string_view path);

} // namespace quorrin

#endif
