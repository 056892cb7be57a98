// Windows: owners, modes and attributes. A new file has what any new file
// in its folder gets (its ACL comes from the folder): nothing to set, no
// attributes to carry.
#include "Platform.h"

#include <cerrno>

namespace quorrin::platform
{

std::uint32_t EffectiveUser()
{
    return 0;
}

int SetOwner(File&, std::uint32_t, std::uint32_t)
{
    return 0;
}

int SetMode(File&, std::uint32_t)
{
    return 0;
}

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
