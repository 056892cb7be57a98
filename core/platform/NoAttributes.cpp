// Where the platform keeps no extended attributes of its own (Windows, POSIX
// systems other than Linux): none to read, none to set or remove.
#include "Platform.h"

#include <cerrno>

namespace quorrin::platform
{

int ReadAttributes(const Folder&, const std::string&, bool (*)(std::string_view),
                   std::vector<Attribute>& attributes)
{
    attributes.clear();
    return 0;
}

int SetAttribute(File&, const Attribute&)
{
    return ENOTSUP;
}

int RemoveAttribute(File&, const char*)
{
    return ENOTSUP;
}

} // namespace quorrin::platform
