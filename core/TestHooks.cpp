/*
 * Holds one process-wide observer, which SetObserver replaces and Reached consults.
 */
#include "TestHooks.h"

#include <utility>

namespace quorrin::testhooks
{

namespace
{

Observer& Current()
{
    static Observer observer;
    return observer;
}

} // namespace

void SetObserver(Observer observer)
{
    Current() = std::move(observer);
}

bool Reached(std::string_view point)
{
    const Observer& observer = Current();
    // Calling an empty std::function throws, so emptiness is tested first.
    return observer && observer(point);
}

} // namespace quorrin::testhooks
