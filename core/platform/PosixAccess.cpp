// POSIX: owners, modes and, on Linux, extended attributes (which hold its
// access lists too; elsewhere NoAttributes.cpp).
#include "PosixDescriptors.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#ifdef __linux__
#include <sys/xattr.h>
#endif
#include <string>
#include <unistd.h>
#include <utility>

namespace quorrin::platform
{

std::uint32_t EffectiveUser()
{
    return static_cast<std::uint32_t>(::geteuid());
}

int SetOwner(File& file, std::uint32_t owner, std::uint32_t group)
{
    return ::fchown(Fd(file), owner, group) == 0 ? 0 : errno;
}

int SetMode(File& file, std::uint32_t mode)
{
    return ::fchmod(Fd(file), mode & 07777) == 0 ? 0 : errno;
}

#ifdef __linux__
namespace
{

// The value of name on the file at path, or the error.
int AttributeValue(const char* path, const char* name, std::string& value)
{
    for (;;)
    {
        const ssize_t size = ::getxattr(path, name, nullptr, 0);
        if (size < 0)
            return errno;
        value.resize(static_cast<std::size_t>(size));
        const ssize_t got = ::getxattr(path, name, value.data(), value.size());
        if (got >= 0)
        {
            value.resize(static_cast<std::size_t>(got));
            return 0;
        }
        if (errno != ERANGE) // else it grew in between
            return errno;
    }
}

// The names of the attributes of the file at path, each ending in NUL, or
// the error.
int AttributeNames(const char* path, std::string& names)
{
    for (;;)
    {
        const ssize_t size = ::listxattr(path, nullptr, 0);
        if (size < 0)
            return errno;
        names.resize(static_cast<std::size_t>(size));
        const ssize_t got = ::listxattr(path, names.data(), names.size());
        if (got >= 0)
        {
            names.resize(static_cast<std::size_t>(got));
            return 0;
        }
        if (errno != ERANGE)
            return errno;
    }
}

} // namespace

int ReadAttributes(const Folder& folder, const std::string& name,
                   bool (*wanted)(std::string_view attribute), std::vector<Attribute>& attributes)
{
    attributes.clear();
    // Read through a handle that needs no permission to read the file: a
    // write-only file has attributes too.
    const int fd = ::openat(Fd(folder.handle), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const File earlier(fd);
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    std::string names;
    if (const int error = AttributeNames(path.c_str(), names))
        return error == ENOTSUP || error == ENODATA ? 0 : error;
    for (std::size_t at = 0; at < names.size();)
    {
        const char* const attribute = names.c_str() + at;
        at += std::strlen(attribute) + 1;
        if (!wanted(attribute))
            continue;
        Attribute read{attribute, {}};
        if (const int error = AttributeValue(path.c_str(), attribute, read.value))
        {
            if (error == ENODATA) // removed in between
                continue;
            return error;
        }
        attributes.push_back(std::move(read));
    }
    return 0;
}

int SetAttribute(File& file, const Attribute& attribute)
{
    return ::fsetxattr(Fd(file), attribute.name.c_str(), attribute.value.data(),
                       attribute.value.size(), 0) == 0
               ? 0
               : errno;
}

int RemoveAttribute(File& file, const char* name)
{
    return ::fremovexattr(Fd(file), name) == 0 ? 0 : errno;
}

#endif

} // namespace quorrin::platform
