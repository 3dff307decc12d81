#include "platform/scene/WorldPosition.h"

#include <atomic>

namespace {

std::atomic<GroundProber> g_groundProber{nullptr};

}  // namespace

void SetGroundProber(GroundProber prober)
{
    g_groundProber.store(prober, std::memory_order_release);
}

bool WorldPosition::ProbeGround(const WorldPosition& position, float depth, uint32_t flags, GroundHit* out)
{
    const GroundProber prober = g_groundProber.load(std::memory_order_acquire);
    if (prober == nullptr || out == nullptr) {
        return false;
    }
    return prober(position, depth, flags, out);
}
