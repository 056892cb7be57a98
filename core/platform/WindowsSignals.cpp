// Windows: no signals to catch. A console's Ctrl-C ends the process as a
// kill does, and nothing is mapped, so no read of a mapping fails.
#include "Platform.h"

namespace quorrin::platform
{

StopSignalsHeld::StopSignalsHeld()
{
    static_cast<void>(m_previous); // no mask to keep
}

StopSignalsHeld::~StopSignalsHeld() = default;

void CatchStopSignals(void (*)()) {}

void ReleaseStopSignals() {}

bool CatchBusErrors(bool (*)(std::uintptr_t))
{
    return false;
}

bool ZeroPages(std::uintptr_t, std::uintptr_t)
{
    return false;
}

} // namespace quorrin::platform
