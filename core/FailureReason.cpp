#include "FailureReason.h"

#include <cerrno>
#include <cstring>

namespace quorrin
{

std::string FailureReason(int error)
{
    switch (error)
    {
    case ENOMEM:
        return "script too large for memory";
    case kChangedWhileRead:
        return "changed while being read";
    case kNotRegularFile:
        return "not a regular file";
    default:
        return std::strerror(error);
    }
}

} // namespace quorrin
