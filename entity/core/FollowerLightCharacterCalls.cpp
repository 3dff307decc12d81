#include "entity/core/FollowerLightCharacterCalls.h"

#include <atomic>

namespace {

std::atomic<const FollowerLightCharacterCalls*> g_followerLightCharacterCalls{nullptr};

}  // namespace

void SetFollowerLightCharacterCalls(const FollowerLightCharacterCalls* calls)
{
    g_followerLightCharacterCalls.store(calls, std::memory_order_release);
}

const FollowerLightCharacterCalls* GetFollowerLightCharacterCalls()
{
    return g_followerLightCharacterCalls.load(std::memory_order_acquire);
}
