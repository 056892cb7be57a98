// Windows: owners and modes. A new file has what any new file in its folder
// gets (its ACL comes from the folder): nothing to set. No attributes to
// carry either (NoAttributes.cpp).
#include "Platform.h"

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

} // namespace quorrin::platform
